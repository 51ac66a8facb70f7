/*
 * Turns the stored tables document into typed tables and zone names, and a table back into a map.
 * Reading is strict about the containers and lenient about the fields: a container of the wrong
 * kind throws, while an odd field value falls back to a default. Each table read passes through
 * normalized, so its texts are trimmed and its guest range is in order. Zone names are compared
 * through sameLocation throughout.
 */
#include "features/settings/tables/table_def.h"

#include "core/utils/firestore_doc_helper.h"
#include "shared/base/app_error.h"
#include "shared/base/value_readers.h"

namespace settings::tables {

namespace {

// Accepts a count stored as a number or as text, so 6 and "6" both give 6. Other kinds and
// unreadable text give 0.
qint64 guestsOf(const QVariant &v) {
    if (base::isNumber(v)) return base::truncatedNumber(v).value_or(0);
    if (base::isText(v)) return base::parseIntegerText(v.toString()).value_or(0);
    return 0;
}

// Trimmed, without empty names and without names equal to an earlier one (the first one wins).
QStringList uniqueNames(const QStringList &names) {
    QStringList out;
    for (const QString &raw : names) {
        const QString name = raw.trimmed();
        if (name.isEmpty()) continue;
        // Compares with the names already kept: " Sala ", "sala", "Terasa" gives "Sala", "Terasa".
        bool seen = false;
        for (const QString &o : out) seen = seen || sameLocation(o, name);
        if (!seen) out.append(name);
    }
    return out;
}

}  // namespace

bool sameLocation(const QString &a, const QString &b) { return a.trimmed().toLower() == b.trimmed().toLower(); }

// Only "circle", in any case, gives a circle; a missing or unknown shape becomes a square.
TableShape tableShapeFromString(const std::optional<QString> &text) {
    return text && text->toLower() == QLatin1String("circle") ? TableShape::Circle : TableShape::Square;
}

QString tableShapeName(TableShape shape) {
    return shape == TableShape::Circle ? QStringLiteral("circle") : QStringLiteral("square");
}

// Two calls with the same microsecond give the same id, so uniqueness rests on the caller's clock.
QString TableDef::newId(qint64 nowMicros) { return QStringLiteral("t_%1").arg(nowMicros); }

TableDef TableDef::fromMap(const QString &id, const QVariantMap &map) {
    TableDef t;
    t.id = id;
    t.active = base::isTrue(map.value(QStringLiteral("active")));
    const QVariant shape = map.value(QStringLiteral("shape"));
    t.shape = tableShapeFromString(base::isNone(shape) ? std::nullopt : std::optional<QString>(base::textForm(shape)));
    t.location = base::textForm(map.value(QStringLiteral("location")));
    t.description = base::textForm(map.value(QStringLiteral("description")));
    t.numberLabel = base::textForm(map.value(QStringLiteral("numberLabel")));
    t.minGuests = guestsOf(map.value(QStringLiteral("minGuests")));
    t.maxGuests = guestsOf(map.value(QStringLiteral("maxGuests")));
    return t.normalized();
}

TableDef TableDef::normalized() const {
    TableDef t = *this;
    t.location = location.trimmed();
    t.description = description.trimmed();
    t.numberLabel = numberLabel.trimmed();
    t.minGuests = std::max<qint64>(0, minGuests);
    // Uses the minimum already raised to 0, so the range cannot be inverted: 5 to 3 becomes 5 to
    // 5, and -2 to -1 becomes 0 to 0.
    t.maxGuests = std::max(t.minGuests, maxGuests);
    return t;
}

// The id is left out because it is the table's key in "tablesById". Values are written as they
// stand, without normalizing.
QVariantMap TableDef::toMap() const {
    return {{QStringLiteral("active"), active},          {QStringLiteral("shape"), tableShapeName(shape)},
            {QStringLiteral("location"), location},      {QStringLiteral("minGuests"), minGuests},
            {QStringLiteral("maxGuests"), maxGuests},    {QStringLiteral("description"), description},
            {QStringLiteral("numberLabel"), numberLabel}};
}

TablesDoc TablesDoc::fromMap(const QVariantMap &document) {
    // Always throws, so the code after a failed check can dereference the optional.
    const auto kindError = [](const QString &key, const QString &kind) {
        throw base::AppError::plain(QStringLiteral("Neispravan zapis stolova: \"%1\" mora biti %2.").arg(key, kind));
    };
    QVariantMap byId;
    const QVariant rawById = document.value(QStringLiteral("tablesById"));
    if (!base::isNone(rawById)) {
        const auto m = base::asMap(rawById);
        if (!m) kindError(QStringLiteral("tablesById"), QStringLiteral("mapa"));
        byId = *m;
    }
    const auto textList = [&](const QString &key) {
        QStringList out;
        const QVariant raw = document.value(key);
        if (base::isNone(raw)) return out;
        const auto list = base::asList(raw);
        if (!list) kindError(key, QStringLiteral("lista"));
        for (const QVariant &v : *list) out.append(base::textForm(v));
        return out;
    };
    const QStringList order = textList(QStringLiteral("order"));
    const QStringList stored = textList(QStringLiteral("locationsOrder"));

    TablesDoc doc;
    // An id whose entry is not a map is skipped without an error.
    for (const QString &id : core::FirestoreDocHelper::cleanupOrder(byId, order))
        if (const auto m = base::asMap(byId.value(id))) doc.tables.append(TableDef::fromMap(id, *m));
    doc.locations = uniqueNames(stored);
    // Without usable stored names, the zones come from the tables in table order. A list of blanks
    // counts as empty too, since uniqueNames drops them.
    if (doc.locations.isEmpty()) {
        QStringList fromTables;
        for (const TableDef &t : doc.tables) fromTables.append(t.location);
        doc.locations = uniqueNames(fromTables);
    }
    return doc;
}

}  // namespace settings::tables
