/*
 * Turns a stored floor plan into the plain values the dashboard draws and hit-tests. parseElements
 * reads the list with the settings reader and picks the drawable elements by their type; a table
 * leaves only an empty marker among them, and its data goes to a separate list whose entries
 * answer hit tests and supply their own label.
 */
#include "features/calendar/tables/dashboard_floorplan_model.h"

#include "shared/base/value_readers.h"

#include <QtCore/QLineF>

namespace calendar {

namespace {

// Stored positions are centres, while QRectF wants the top left corner: position (100, 50) with
// size 40 x 20 gives left 80, top 40.
QRectF centred(const settings::tables::RectElement &e) {
    return QRectF(e.position.x() - e.size.width() / 2, e.position.y() - e.size.height() / 2, e.size.width(),
                  e.size.height());
}

}  // namespace

namespace detail {

QString TableVm::labelOrId() const { return label.trimmed().isEmpty() ? id : label; }

bool TableVm::hitTest(const QPointF &world) const {
    // The diameter is the shorter side, so a 60 x 40 circle is hit up to 20 from its centre, edge
    // included.
    if (shape == QLatin1String("circle")) {
        const double d = std::min(rect.width(), rect.height());
        return QLineF(rect.center(), world).length() <= d / 2;
    }
    // The right and bottom edges are outside, so a point on the edge shared by two adjoining
    // tables hits just one of them.
    return world.x() >= rect.left() && world.x() < rect.right() && world.y() >= rect.top() && world.y() < rect.bottom();
}

ParsedFp parseElements(const QVariantList &list, const QSizeF &world) {
    namespace st = settings::tables;
    ParsedFp out;
    const st::ElementList elements = st::readElements(list, world);
    for (const st::ElementPtr &e : elements) {
        if (const auto *wall = dynamic_cast<const st::WallElement *>(e.get())) {
            out.elements.append(WallElem{wall->a, wall->b, double(wall->thickness)});
        } else if (const auto *floor = dynamic_cast<const st::FloorAreaElement *>(e.get())) {
            out.elements.append(FloorElem{centred(*floor), floor->color, floor->material});
        } else if (const auto *table = dynamic_cast<const st::TableInstanceElement *>(e.get())) {
            TableVm t;
            t.id = table->id.trimmed();
            if (t.id.isEmpty()) t.id = QStringLiteral("table");
            t.label = table->label.trimmed();
            t.rect = centred(*table);
            t.minGuests = table->minGuests;
            t.maxGuests = table->maxGuests;
            t.shape = table->shape;
            out.elements.append(TableElem{});
            out.tables.append(t);
        } else if (const auto *object = dynamic_cast<const st::SimpleObjectElement *>(e.get())) {
            if (object->kind != st::SimpleObjectKind::Text) continue;
            out.elements.append(TextElem{object->text.value_or(QString()), object->position});
        }
    }
    return out;
}

}  // namespace detail
}  // namespace calendar
