/*
 * Converts a money filter to and from its map and JSON text forms. Both writers pass the two sets
 * through the same ordering helpers, because a QSet has no fixed order and equal filters must give
 * equal output. Of the two readers, fromStoredMap skips what it cannot use and still returns a
 * filter, while fromRequest returns none at the first value of a wrong type or unknown reason.
 * Both check reasons against reasonKeys.
 */
#include "shared/reports/money_filter.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonValue>

#include <algorithm>

namespace reporting {

namespace {

// Walks the fixed key list rather than the set, which both orders the result and drops unknown
// keys: {"other", "duplicate"} gives "duplicate", "other".
QStringList orderedReasons(const QSet<QString> &reasons) {
    QStringList out;
    for (const QString &key : MoneyFilter::reasonKeys()) {
        if (reasons.contains(key)) out << key;
    }
    return out;
}

QStringList sortedIds(const QSet<QString> &ids) {
    QStringList out(ids.cbegin(), ids.cend());
    std::sort(out.begin(), out.end());  // QString's operator< compares code units
    return out;
}

QString jsonText(const QString &s) {
    // One string as JSON, through the JSON writer so that every escape is right.
    const QByteArray array = QJsonDocument(QJsonArray{s}).toJson(QJsonDocument::Compact);
    // Cuts off the array's brackets: for x the writer gives ["x"], five bytes, and the middle
    // three are the quoted string.
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

QString jsonList(const QStringList &items) {
    QStringList parts;
    for (const QString &s : items) parts << jsonText(s);
    return QLatin1Char('[') + parts.join(QLatin1Char(',')) + QLatin1Char(']');
}

// The type is checked first because toBool alone would also turn a number such as 1 or a text such
// as "yes" into true.
bool isTrue(const QVariant &v) { return v.typeId() == QMetaType::Bool && v.toBool(); }

}  // namespace

const QStringList &MoneyFilter::reasonKeys() {
    // Removing or renaming a key makes fromStoredMap drop it from stored filters and fromRequest
    // refuse requests that hold it.
    static const QStringList keys{QStringLiteral("client_cancel"), QStringLiteral("duplicate"),
                                  QStringLiteral("unplanned"),     QStringLiteral("unavailable_worker"),
                                  QStringLiteral("other"),         QStringLiteral("uncategorized")};
    return keys;
}

QVariantMap MoneyFilter::toMap() const {
    return {{QStringLiteral("version"), qint64(1)},
            {QStringLiteral("done"), done},
            {QStringLiteral("noShow"), noShow},
            {QStringLiteral("cancelledReasons"), orderedReasons(cancelledReasons)},
            {QStringLiteral("excludedEmployeeIds"), sortedIds(excludedEmployeeIds)}};
}

QString MoneyFilter::toJsonText() const {
    const auto flag = [](bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); };
    // Joined by hand because QJsonObject sorts its keys, which would put "cancelledReasons" before
    // "version".
    return QStringLiteral("{\"version\":1,\"done\":") + flag(done) + QStringLiteral(",\"noShow\":") + flag(noShow) +
           QStringLiteral(",\"cancelledReasons\":") + jsonList(orderedReasons(cancelledReasons)) +
           QStringLiteral(",\"excludedEmployeeIds\":") + jsonList(sortedIds(excludedEmployeeIds)) + QLatin1Char('}');
}

MoneyFilter MoneyFilter::fromStoredMap(const QVariantMap &map) {
    MoneyFilter f;
    f.done = isTrue(map.value(QStringLiteral("done")));
    f.noShow = isTrue(map.value(QStringLiteral("noShow")));
    const QVariant reasons = map.value(QStringLiteral("cancelledReasons"));
    // toMap stores a QStringList, while a list read from JSON is a QVariantList, so both are
    // taken; any other type leaves the set empty.
    if (reasons.typeId() == QMetaType::QVariantList || reasons.typeId() == QMetaType::QStringList) {
        for (const QVariant &r : reasons.toList()) {
            const QString key = r.toString();
            if (reasonKeys().contains(key)) f.cancelledReasons.insert(key);
        }
    }
    const QVariant ids = map.value(QStringLiteral("excludedEmployeeIds"));
    if (ids.typeId() == QMetaType::QVariantList || ids.typeId() == QMetaType::QStringList) {
        for (const QVariant &id : ids.toList()) {
            const QString s = id.toString().trimmed();
            if (!s.isEmpty()) f.excludedEmployeeIds.insert(s);
        }
    }
    return f;
}

std::optional<MoneyFilter> MoneyFilter::fromRequest(const QVariant &value) {
    if (value.typeId() != QMetaType::QVariantMap) return std::nullopt;
    const QVariantMap map = value.toMap();
    const QVariant version = map.value(QStringLiteral("version"));
    const bool intType = version.typeId() == QMetaType::LongLong || version.typeId() == QMetaType::Int;
    const bool wholeDouble = version.typeId() == QMetaType::Double && version.toDouble() == 1.0;
    // A number that came through JSON may be a double, so 1.0 passes as well as an integer 1; 1.5,
    // true and the text "1" do not.
    if (!(intType && version.toLongLong() == 1) && !wholeDouble) return std::nullopt;
    const QVariant done = map.value(QStringLiteral("done"));
    const QVariant noShow = map.value(QStringLiteral("noShow"));
    if (done.typeId() != QMetaType::Bool || noShow.typeId() != QMetaType::Bool) return std::nullopt;
    MoneyFilter f;
    f.done = done.toBool();
    f.noShow = noShow.toBool();
    const QVariant reasons = map.value(QStringLiteral("cancelledReasons"));
    // A missing list means an empty set, but a present value that is not a list refuses the
    // request.
    if (reasons.isValid()) {
        if (reasons.typeId() != QMetaType::QVariantList) return std::nullopt;
        for (const QVariant &r : reasons.toList()) {
            if (r.typeId() != QMetaType::QString || !reasonKeys().contains(r.toString())) return std::nullopt;
            f.cancelledReasons.insert(r.toString());
        }
    }
    const QVariant ids = map.value(QStringLiteral("excludedEmployeeIds"));
    if (ids.isValid()) {
        if (ids.typeId() != QMetaType::QVariantList) return std::nullopt;
        for (const QVariant &id : ids.toList()) {
            if (id.typeId() != QMetaType::QString) return std::nullopt;
            const QString s = id.toString().trimmed();
            // A blank id is skipped without refusing the request, and ids equal after trimming
            // become one.
            if (!s.isEmpty()) f.excludedEmployeeIds.insert(s);
        }
    }
    return f;
}

}  // namespace reporting
