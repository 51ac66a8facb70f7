#pragma once

// The table dashboard's own read-only model of a floor plan: only what it draws and hit-tests
// (walls, floor areas, text labels and tables), read from the stored element maps. Rotations
// are not read; floor areas and tables are axis-aligned.

#include <QtCore/QList>
#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <variant>

namespace calendar {

// In this order: the painter picks colours and patterns by it.
enum class FloorMaterial { Grass, Parquet, Behaton, Concrete, Tiles };
FloorMaterial floorMaterialFromAny(const QVariant &value);

namespace detail {

struct WallElem {
    QPointF a;
    QPointF b;
    double thickness = 6;
};
struct FloorElem {
    QRectF rect;
    qint64 color = 0;  // 0xAARRGGBB; 0 is no tint
    FloorMaterial material = FloorMaterial::Tiles;
};
struct TextElem {
    QString text;
    QPointF position;
};
struct TableElem {};
using Elem = std::variant<WallElem, FloorElem, TextElem, TableElem>;

struct TableVm {
    QString id;
    QString label;
    QRectF rect;
    QString shape;
    qint64 minGuests = 1;
    qint64 maxGuests = 99;

    QString labelOrId() const;
    bool hitTest(const QPointF &world) const;
};

struct ParsedFp {
    QList<Elem> elements;
    QList<TableVm> tables;
};

ParsedFp parseElements(const QVariantList &list);

}  // namespace detail

struct FloorplanVm {
    QString id;
    qint64 w = 1200;
    qint64 h = 2000;
    QList<detail::Elem> elements;
    QList<detail::TableVm> tables;
};

}  // namespace calendar
