#include "features/calendar/tables/dashboard_floorplan_model.h"

#include "shared/base/value_readers.h"

#include <QtCore/QLineF>

namespace calendar {

namespace {

double numberOr(const QVariantMap &m, const QString &key, double fallback) {
    const QVariant v = m.value(key);
    return base::isNumber(v) ? v.toDouble() : fallback;
}

qint64 integerOr(const QVariantMap &m, const QString &key, qint64 fallback) {
    const QVariant v = m.value(key);
    if (!base::isNumber(v)) return fallback;
    return base::truncatedNumber(v).value_or(fallback);
}

QRectF centred(const QVariantMap &m, double defaultW, double defaultH) {
    const double x = numberOr(m, QStringLiteral("x"), 0), y = numberOr(m, QStringLiteral("y"), 0);
    const double w = numberOr(m, QStringLiteral("w"), defaultW), h = numberOr(m, QStringLiteral("h"), defaultH);
    return QRectF(x - w / 2, y - h / 2, w, h);
}

std::optional<QPointF> pointOf(const QVariant &v) {
    const auto m = base::asMap(v);
    if (!m) return std::nullopt;
    return QPointF(numberOr(*m, QStringLiteral("x"), 0), numberOr(*m, QStringLiteral("y"), 0));
}

}  // namespace

FloorMaterial floorMaterialFromAny(const QVariant &value) {
    const QString t = base::textForm(value).trimmed().toLower();
    if (t == QLatin1String("grass") || t == QLatin1String("trava")) return FloorMaterial::Grass;
    if (t == QLatin1String("parquet") || t == QLatin1String("parket")) return FloorMaterial::Parquet;
    if (t == QLatin1String("behaton")) return FloorMaterial::Behaton;
    if (t == QLatin1String("concrete") || t == QLatin1String("beton")) return FloorMaterial::Concrete;
    return FloorMaterial::Tiles;
}

namespace detail {

QString TableVm::labelOrId() const { return label.trimmed().isEmpty() ? id : label; }

bool TableVm::hitTest(const QPointF &world) const {
    if (shape == QLatin1String("circle")) {
        const double d = std::min(rect.width(), rect.height());
        return QLineF(rect.center(), world).length() <= d / 2;
    }
    return world.x() >= rect.left() && world.x() < rect.right() && world.y() >= rect.top() && world.y() < rect.bottom();
}

ParsedFp parseElements(const QVariantList &list) {
    ParsedFp out;
    for (const QVariant &entry : list) {
        const auto m = base::asMap(entry);
        if (!m) continue;
        const QString type = base::textForm(m->value(QStringLiteral("type")));
        if (type == QLatin1String("wall")) {
            const auto a = pointOf(m->value(QStringLiteral("a"))), b = pointOf(m->value(QStringLiteral("b")));
            if (!a || !b) continue;
            out.elements.append(WallElem{*a, *b, numberOr(*m, QStringLiteral("thickness"), 6)});
        } else if (type == QLatin1String("floor")) {
            out.elements.append(FloorElem{centred(*m, 0, 0), integerOr(*m, QStringLiteral("color"), 0),
                                          floorMaterialFromAny(m->value(QStringLiteral("material")))});
        } else if (type == QLatin1String("table")) {
            TableVm t;
            t.id = base::textForm(m->value(QStringLiteral("id"))).trimmed();
            if (t.id.isEmpty()) t.id = QStringLiteral("table");
            t.label = base::textForm(m->value(QStringLiteral("label"))).trimmed();
            t.rect = centred(*m, 60, 60);
            t.minGuests = integerOr(*m, QStringLiteral("minGuests"), 1);
            t.maxGuests = integerOr(*m, QStringLiteral("maxGuests"), 99);
            const QVariant shape = m->value(QStringLiteral("shape"));
            t.shape = base::isNone(shape) ? QStringLiteral("square") : base::textForm(shape);
            out.elements.append(TableElem{});
            out.tables.append(t);
        } else if (type == QLatin1String("object")) {
            if (base::textForm(m->value(QStringLiteral("kind"))) != QLatin1String("text")) continue;
            out.elements.append(
                TextElem{base::textForm(m->value(QStringLiteral("text"))),
                         QPointF(numberOr(*m, QStringLiteral("x"), 0), numberOr(*m, QStringLiteral("y"), 0))});
        }
    }
    return out;
}

}  // namespace detail
}  // namespace calendar
