/*
 * Converts floor plan elements to stored maps and back, compares plans by their stored text and
 * does the geometry for rectangles and wall segments. On reading, readElements hands each entry to
 * readElement, whose small readers put defaults in place of unusable values and clamp points into
 * the world. On writing, each class's toMap builds the map, and writeJson turns the same maps into
 * text, so a comparison sees exactly what would be stored. The functions keep no state between
 * calls.
 */
#include "features/settings/tables/editor_element.h"

#include "shared/base/app_error.h"
#include "shared/base/value_readers.h"

#include <QtCore/QtMath>

#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace settings::tables {

namespace {

// Keys of a point's own map; readRect also uses them for the centre, which lies directly in the
// element's map.
const QString kX = QStringLiteral("x");
const QString kY = QStringLiteral("y");

// A finite number stored as an integer or a double; none for anything else.
std::optional<double> storedNumber(const QVariant &v) {
    if (!base::isNumber(v)) return std::nullopt;
    const double d = v.toDouble();
    // A NaN would pass through std::clamp unchanged, since comparisons with it are false, and end
    // up in positions.
    if (!std::isfinite(d)) return std::nullopt;
    return d;
}

double numberOr(const QVariantMap &m, const QString &key, double fallback) {
    return storedNumber(m.value(key)).value_or(fallback);
}

// Goes through storedInteger, so a stored 8.0 reads as 8, while 8.5 gives the fallback instead of
// being rounded.
qint64 integerOr(const QVariantMap &m, const QString &key, qint64 fallback) {
    return storedInteger(m.value(key)).value_or(fallback);
}

// Unlike the number readers this makes no check of the kind: only a none value gives the fallback,
// and whatever else is stored is turned into text.
QString textOr(const QVariantMap &m, const QString &key, const QString &fallback = {}) {
    const QVariant v = m.value(key);
    if (base::isNone(v)) return fallback;
    return base::textForm(v);
}

// The world's sides must not be negative, as std::clamp needs its low bound at or below the high
// one. In a world of 100 x 20 the point (-5, 30) becomes (0, 20).
QPointF clampToWorld(const QPointF &p, const QSizeF &world) {
    return QPointF(std::clamp(p.x(), 0.0, world.width()), std::clamp(p.y(), 0.0, world.height()));
}

// A key that holds no map is read as an empty map, which gives (0, 0); a single missing coordinate
// becomes 0 by itself.
QPointF storedPoint(const QVariantMap &m, const QString &key, const QSizeF &world) {
    const QVariantMap point = base::asMap(m.value(key)).value_or(QVariantMap());
    return clampToWorld(QPointF(numberOr(point, kX, 0), numberOr(point, kY, 0)), world);
}

// The casts fix the variant's type as Double even where Qt is built with another qreal, so
// writeJson takes its double branch.
QVariantMap pointMap(const QPointF &p) { return {{kX, double(p.x())}, {kY, double(p.y())}}; }

// x and y hold the centre of the rectangle, not its top left corner; readRect expects the same.
void writeRect(QVariantMap &m, const RectElement &e) {
    m.insert(QStringLiteral("x"), double(e.position.x()));
    m.insert(QStringLiteral("y"), double(e.position.y()));
    m.insert(QStringLiteral("w"), double(e.size.width()));
    m.insert(QStringLiteral("h"), double(e.size.height()));
    m.insert(QStringLiteral("rot"), double(e.rotation));
}

// Only the centre is clamped, so a rectangle near the border may reach out of the world. Size and
// rotation are taken as stored when they are finite numbers.
void readRect(RectElement &e, const QVariantMap &m, const QSizeF &world, double defaultW, double defaultH) {
    e.position = clampToWorld(QPointF(numberOr(m, kX, 0), numberOr(m, kY, 0)), world);
    e.size = QSizeF(numberOr(m, QStringLiteral("w"), defaultW), numberOr(m, QStringLiteral("h"), defaultH));
    e.rotation = numberOr(m, QStringLiteral("rot"), 0);
}

// The type text must be one that readElement tests for, or the element is dropped when the plan is
// read again.
QVariantMap baseMap(const QString &type, const QString &id) {
    return {{QStringLiteral("type"), type}, {QStringLiteral("id"), id}};
}

// Canonical JSON of a stored value: map keys sorted, an integer written as digits, a double
// always with a fraction or exponent, so that 5 and 5.0 differ as they do in the store.
void writeJson(QByteArray &out, const QVariant &v) {
    switch (v.typeId()) {
    case QMetaType::QVariantMap: {
        const QVariantMap m = v.toMap();  // QMap keeps its keys sorted
        out += '{';
        bool first = true;
        for (auto it = m.cbegin(); it != m.cend(); ++it) {
            if (!first) out += ',';
            first = false;
            // The key takes the text branch below and so gets the same quotes and escapes as a
            // value.
            writeJson(out, QVariant(it.key()));
            out += ':';
            writeJson(out, it.value());
        }
        out += '}';
        return;
    }
    case QMetaType::QVariantList: {
        out += '[';
        bool first = true;
        for (const QVariant &item : v.toList()) {
            if (!first) out += ',';
            first = false;
            writeJson(out, item);
        }
        out += ']';
        return;
    }
    case QMetaType::Bool: out += v.toBool() ? "true" : "false"; return;
    case QMetaType::Double: {
        const double d = v.toDouble();
        // 17 significant digits tell any two different doubles apart. The 'g' format writes 5.0 as
        // "5", which then gets ".0", while 1e20 comes out as "1e+20" and stays. The finite test
        // keeps the suffix off "inf" and "nan".
        QByteArray n = QByteArray::number(d, 'g', 17);
        if (std::isfinite(d) && !n.contains('.') && !n.contains('e')) n += ".0";
        out += n;
        return;
    }
    // The integer types share one form, so an int 5 and a qint64 5 compare as equal.
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: out += QByteArray::number(v.toLongLong()); return;
    default: break;
    }
    // Types without a case above arrive here: a none value is written as null, the others as their
    // toString text in quotes.
    if (base::isNone(v)) {
        out += "null";
        return;
    }
    const QString s = v.toString();
    out += '"';
    for (const QChar c : s) {
        if (c == u'"' || c == u'\\') {
            out += '\\';
            out += char(c.unicode());
        } else if (c.unicode() < 0x20) {
            out += "\\u" + QByteArray::number(c.unicode(), 16).rightJustified(4, '0');
        } else {
            out += QString(c).toUtf8();
        }
    }
    out += '"';
}

}  // namespace

// These names go into the stored map and are also what simpleObjectKindFromName compares with.
// After a rename, objects stored under the old name would read as bars.
QString simpleObjectKindName(SimpleObjectKind kind) {
    switch (kind) {
    case SimpleObjectKind::Bar: return QStringLiteral("bar");
    case SimpleObjectKind::Plant: return QStringLiteral("plant");
    case SimpleObjectKind::Stairs: return QStringLiteral("stairs");
    case SimpleObjectKind::Umbrella: return QStringLiteral("umbrella");
    case SimpleObjectKind::Text: return QStringLiteral("text");
    case SimpleObjectKind::Zone: return QStringLiteral("zone");
    }
    return QStringLiteral("bar");
}

// Searches by asking simpleObjectKindName for each listed kind, so there is no second table of
// names. A new kind has to be added to this list too, or it would be stored but read back as a
// bar.
std::optional<SimpleObjectKind> simpleObjectKindFromName(const QString &name) {
    for (auto k : {SimpleObjectKind::Bar, SimpleObjectKind::Plant, SimpleObjectKind::Stairs, SimpleObjectKind::Umbrella,
                   SimpleObjectKind::Text, SimpleObjectKind::Zone}) {
        if (simpleObjectKindName(k) == name) return k;
    }
    return std::nullopt;
}

QString floorMaterialName(FloorMaterial material) {
    switch (material) {
    case FloorMaterial::Grass: return QStringLiteral("grass");
    case FloorMaterial::Parquet: return QStringLiteral("parquet");
    case FloorMaterial::Behaton: return QStringLiteral("behaton");
    case FloorMaterial::Concrete: return QStringLiteral("concrete");
    case FloorMaterial::Tiles: return QStringLiteral("tiles");
    }
    return QStringLiteral("tiles");
}

// Two spellings can lead to one material, but floorMaterialName writes just one of them: a floor
// read as "trava" is stored as "grass" the next time.
FloorMaterial floorMaterialFromAny(const QVariant &value) {
    const QString s = base::textForm(value).trimmed().toLower();
    if (s == u"grass" || s == u"trava") return FloorMaterial::Grass;
    if (s == u"parquet" || s == u"parket") return FloorMaterial::Parquet;
    if (s == u"behaton") return FloorMaterial::Behaton;
    if (s == u"concrete" || s == u"beton") return FloorMaterial::Concrete;
    return FloorMaterial::Tiles;
}

// QTransform applies the call made last to the point first, so the scale acts before the
// translation, as in worldToScreen. With offset (10, 0) and scale 2 the point (5, 5) lands on (20,
// 10). Swapping the calls would scale the offset as well.
QTransform EditorCamera::matrix() const {
    QTransform t;
    t.translate(offset.x(), offset.y());
    t.scale(scale, scale);
    return t;
}

// The id is a member of the base class and cannot be set in the initialiser list. The midpoint is
// computed last, since it needs both ends.
WallElement::WallElement(QString wallId, QPointF endA, QPointF endB, int thicknessPx)
    : a(endA), b(endB), thickness(thicknessPx) {
    id = std::move(wallId);
    updatePosition();
}

double WallElement::length() const { return vectorLength(b - a); }

// The position is left out because the constructor derives it from the ends again. Thickness is
// widened to the integer type that the reader works with.
QVariantMap WallElement::toMap() const {
    QVariantMap m = baseMap(QStringLiteral("wall"), id);
    m.insert(QStringLiteral("a"), pointMap(a));
    m.insert(QStringLiteral("b"), pointMap(b));
    m.insert(QStringLiteral("thickness"), qint64(thickness));
    return m;
}

DoorElement::DoorElement(QString doorId, QString onWall, double t, double widthPx, DoorSwing doorSwing)
    : swing(doorSwing) {
    id = std::move(doorId);
    wallId = std::move(onWall);
    atT = t;
    width = widthPx;
}

// An opening's position is not stored: its place follows from the wall's id and atT, so moving the
// wall needs no change here.
QVariantMap DoorElement::toMap() const {
    QVariantMap m = baseMap(QStringLiteral("door"), id);
    m.insert(QStringLiteral("wallId"), wallId);
    m.insert(QStringLiteral("atT"), double(atT));
    m.insert(QStringLiteral("width"), double(width));
    m.insert(QStringLiteral("swing"), swing == DoorSwing::Right ? QStringLiteral("right") : QStringLiteral("left"));
    return m;
}

WindowElement::WindowElement(QString windowId, QString onWall, double t, double widthPx) {
    id = std::move(windowId);
    wallId = std::move(onWall);
    atT = t;
    width = widthPx;
}

QVariantMap WindowElement::toMap() const {
    QVariantMap m = baseMap(QStringLiteral("window"), id);
    m.insert(QStringLiteral("wallId"), wallId);
    m.insert(QStringLiteral("atT"), double(atT));
    m.insert(QStringLiteral("width"), double(width));
    return m;
}

QVariantMap TableInstanceElement::toMap() const {
    QVariantMap m = baseMap(QStringLiteral("table"), id);
    m.insert(QStringLiteral("tableId"), tableId);
    m.insert(QStringLiteral("label"), label);
    m.insert(QStringLiteral("shape"), shape);
    m.insert(QStringLiteral("minGuests"), minGuests);
    m.insert(QStringLiteral("maxGuests"), maxGuests);
    writeRect(m, *this);
    return m;
}

QVariantMap SimpleObjectElement::toMap() const {
    QVariantMap m = baseMap(QStringLiteral("object"), id);
    m.insert(QStringLiteral("kind"), simpleObjectKindName(kind));
    writeRect(m, *this);
    // The key is left out when there is no text, and readElement then leaves the optional unset,
    // so the difference between no text and an empty one counts in sameElements.
    if (text) m.insert(QStringLiteral("text"), *text);
    return m;
}

QVariantMap FloorAreaElement::toMap() const {
    QVariantMap m = baseMap(QStringLiteral("floor"), id);
    writeRect(m, *this);
    m.insert(QStringLiteral("color"), color);
    m.insert(QStringLiteral("material"), floorMaterialName(material));
    return m;
}

// The base class has a protected copy constructor, so a copy must be made through the concrete
// class, found here by dynamic_cast. A new element class needs a branch of its own; without one,
// cloneElements throws for every plan that contains it.
ElementPtr cloneElement(const EditorElement &element) {
    if (auto *w = dynamic_cast<const WallElement *>(&element)) {
        auto copy = std::make_unique<WallElement>(*w);
        // A wall's rotation and position are not in its stored form, so the copy gets the values
        // that a newly read wall has.
        copy->rotation = 0;
        copy->updatePosition();
        return copy;
    }
    if (auto *d = dynamic_cast<const DoorElement *>(&element)) {
        auto copy = std::make_unique<DoorElement>(*d);
        // Openings store no position or rotation either; the copy starts with both at zero, like
        // one that was just read.
        copy->position = QPointF();
        copy->rotation = 0;
        return copy;
    }
    if (auto *w = dynamic_cast<const WindowElement *>(&element)) {
        auto copy = std::make_unique<WindowElement>(*w);
        copy->position = QPointF();
        copy->rotation = 0;
        return copy;
    }
    if (auto *t = dynamic_cast<const TableInstanceElement *>(&element))
        return std::make_unique<TableInstanceElement>(*t);
    if (auto *o = dynamic_cast<const SimpleObjectElement *>(&element)) return std::make_unique<SimpleObjectElement>(*o);
    if (auto *f = dynamic_cast<const FloorAreaElement *>(&element)) return std::make_unique<FloorAreaElement>(*f);
    throw base::AppError::stateError(QStringLiteral("Unsupported editor element: ") +
                                     QString::fromUtf8(typeid(element).name()));
}

// Copies deeply, so later edits of one list do not reach the other; the undo snapshot of a gesture
// depends on this. The list must hold no null pointer, which readElements ensures by leaving out
// skipped entries.
ElementList cloneElements(const ElementList &elements) {
    ElementList out;
    out.reserve(elements.size());
    for (const auto &e : elements) out.push_back(cloneElement(*e));
    return out;
}

QVariantList elementsToMaps(const ElementList &elements) {
    QVariantList out;
    out.reserve(qsizetype(elements.size()));
    for (const auto &e : elements) out << e->toMap();
    return out;
}

QByteArray elementsJson(const ElementList &elements) {
    QByteArray out;
    writeJson(out, elementsToMaps(elements));
    return out;
}

QByteArray canonicalJson(const QVariant &value) {
    QByteArray out;
    writeJson(out, value);
    return out;
}

// The count is compared first to spare the work of writing both texts. Order matters: the same
// elements in another sequence are a different plan.
bool sameElements(const ElementList &a, const ElementList &b) {
    return a.size() == b.size() && elementsJson(a) == elementsJson(b);
}

std::optional<qint64> storedInteger(const QVariant &value) {
    if (!base::isNumber(value)) return std::nullopt;
    const auto id = value.typeId();
    if (id != QMetaType::Double && id != QMetaType::Float) return value.toLongLong();
    const double d = value.toDouble();
    // Up to 9.0e15, which is below 2^53, a double holds each whole number exactly, so the cast
    // loses nothing. A value beyond the range of qint64 would make the cast undefined.
    if (!std::isfinite(d) || std::floor(d) != d || std::fabs(d) > 9.0e15) return std::nullopt;
    return qint64(d);
}

// An entry without a type gives a text that matches no branch and ends as null. The id is taken as
// it stands, without a check for empty or duplicate ones.
ElementPtr readElement(const QVariant &stored, const QSizeF &world) {
    const auto map = base::asMap(stored);
    if (!map) return nullptr;
    const QVariantMap &m = *map;
    const QString type = textOr(m, QStringLiteral("type"));
    const QString id = textOr(m, QStringLiteral("id"));
    if (type == u"wall") {
        const QPointF a = storedPoint(m, QStringLiteral("a"), world);
        const QPointF b = storedPoint(m, QStringLiteral("b"), world);
        const qint64 thickness = integerOr(m, QStringLiteral("thickness"), 8);
        // Clamped while still 64 bits wide, so that 5000000000 becomes 1000000 instead of wrapping
        // in the cast to int. The narrower range of 4 to 80 belongs to dragging and is not applied
        // here.
        return std::make_unique<WallElement>(id, a, b, int(std::clamp<qint64>(thickness, -1000000, 1000000)));
    }
    if (type == u"door") {
        const DoorSwing swing = textOr(m, QStringLiteral("swing")) == u"right" ? DoorSwing::Right : DoorSwing::Left;
        // The wall is not looked up, so wallId may name one that is not in the list. atT is not
        // limited here either; openingSegment clamps it when it is used.
        return std::make_unique<DoorElement>(id, textOr(m, QStringLiteral("wallId")),
                                             numberOr(m, QStringLiteral("atT"), 0.5),
                                             numberOr(m, QStringLiteral("width"), 72), swing);
    }
    if (type == u"window") {
        return std::make_unique<WindowElement>(id, textOr(m, QStringLiteral("wallId")),
                                               numberOr(m, QStringLiteral("atT"), 0.5),
                                               numberOr(m, QStringLiteral("width"), 80));
    }
    if (type == u"table") {
        auto t = std::make_unique<TableInstanceElement>();
        t->id = id;
        t->tableId = textOr(m, QStringLiteral("tableId"));
        t->label = textOr(m, QStringLiteral("label"));
        t->shape = textOr(m, QStringLiteral("shape"), QStringLiteral("square"));
        t->minGuests = integerOr(m, QStringLiteral("minGuests"), 1);
        t->maxGuests = integerOr(m, QStringLiteral("maxGuests"), 1);
        readRect(*t, m, world, 80, 80);
        return t;
    }
    if (type == u"object") {
        auto o = std::make_unique<SimpleObjectElement>();
        o->id = id;
        // An unknown kind does not drop the object, as an unknown type does: it turns into a bar.
        o->kind = simpleObjectKindFromName(textOr(m, QStringLiteral("kind"))).value_or(SimpleObjectKind::Bar);
        readRect(*o, m, world, 120, 60);
        if (!base::isNone(m.value(QStringLiteral("text")))) o->text = textOr(m, QStringLiteral("text"));
        return o;
    }
    if (type == u"floor") {
        auto f = std::make_unique<FloorAreaElement>();
        f->id = id;
        readRect(*f, m, world, 600, 400);
        f->color = integerOr(m, QStringLiteral("color"), FloorAreaElement::kDefaultColor);
        f->material = floorMaterialFromAny(m.value(QStringLiteral("material")));
        return f;
    }
    return nullptr;
}

// Keeps the stored order, on which the search for wall handles in a gesture depends: it starts
// from the back.
ElementList readElements(const QVariantList &stored, const QSizeF &world) {
    ElementList out;
    for (const QVariant &entry : stored) {
        if (ElementPtr e = readElement(entry, world)) out.push_back(std::move(e));
    }
    return out;
}

double vectorLength(const QPointF &v) { return std::hypot(v.x(), v.y()); }

// With y pointing down a positive angle turns clockwise: (1, 0) turned by a quarter becomes (0,
// 1), which is downwards.
QPointF rotateVector(const QPointF &v, double theta) {
    const double c = std::cos(theta);
    const double s = std::sin(theta);
    return QPointF(v.x() * c - v.y() * s, v.x() * s + v.y() * c);
}

// Turns the point back into the rectangle's own axes instead of turning the rectangle. For 80 x 40
// at the origin, turned by a quarter, the point (0, 30) becomes (30, 0) and is inside, as 30 <=
// 40. Points on the edge count as inside.
bool rectContains(const RectElement &element, const QPointF &p) {
    const QPointF q = rotateVector(p - element.position, -element.rotation);
    const double hw = element.size.width() / 2;
    const double hh = element.size.height() / 2;
    return q.x() >= -hw && q.x() <= hw && q.y() >= -hh && q.y() <= hh;
}

// Offset from the centre before rotation, north being negative y: for 80 x 40 the Ne handle is
// (40, -20).
QPointF rectHandleLocal(RectHandle handle, const QSizeF &size) {
    const double w = size.width() / 2;
    const double h = size.height() / 2;
    switch (handle) {
    case RectHandle::Nw: return {-w, -h};
    case RectHandle::N: return {0, -h};
    case RectHandle::Ne: return {w, -h};
    case RectHandle::E: return {w, 0};
    case RectHandle::Se: return {w, h};
    case RectHandle::S: return {0, h};
    case RectHandle::Sw: return {-w, h};
    case RectHandle::W: return {-w, 0};
    }
    return {};
}

// Entry i belongs to kRectHandles[i], so an index found here can be used to look up the handle.
std::array<QPointF, 8> rectHandlePositions(const QPointF &centre, const QSizeF &size, double rotation) {
    std::array<QPointF, 8> out;
    for (size_t i = 0; i < kRectHandles.size(); ++i)
        out[i] = centre + rotateVector(rectHandleLocal(kRectHandles[i], size), rotation);
    return out;
}

// Dot product over squared length: for a segment from (0, 0) to (10, 0), the point (4, 3) gives 40
// / 100 = 0.4, and (15, 3) gives 1.5, clamped to 1. The limit applies to the squared length, so
// segments up to about 0.003 long count as degenerate and avoid a division by almost zero.
double projectT(const QPointF &a, const QPointF &b, const QPointF &p) {
    const QPointF d = b - a;
    const double len2 = QPointF::dotProduct(d, d);
    if (len2 <= 0.00001) return 0.5;
    return std::clamp(QPointF::dotProduct(p - a, d) / len2, 0.0, 1.0);
}

// Since the parameter is clamped, a point beyond an end is measured to that end: from (13, 4) to
// the segment (0, 0)-(10, 0) the distance is 5.
double distanceToSegment(const QPointF &a, const QPointF &b, const QPointF &p) {
    const double t = projectT(a, b, p);
    return vectorLength(p - (a + (b - a) * t));
}

std::pair<QPointF, QPointF> openingSegment(const QPointF &a, const QPointF &b, double atT, double width) {
    const QPointF d = b - a;
    const double len = vectorLength(d);
    if (len < 0.001) return {a, a};
    const QPointF u = d / len;
    // Only the centre is kept on the wall, not the two ends. On a wall 100 long, atT 0.5 and width
    // 72 give the stretch from 14 to 86; with atT 0, half of the width lies before a.
    const QPointF c = a + u * (len * std::clamp(atT, 0.0, 1.0));
    return {c - u * (width / 2), c + u * (width / 2)};
}

}  // namespace settings::tables
