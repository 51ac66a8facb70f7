#pragma once

// What the table dashboard draws and hit-tests of a floor plan (walls, floor areas, text labels
// and tables), taken from the one model of a stored plan that the editor edits (its reader and
// its floor materials). The dashboard draws floor areas and tables axis-aligned, without their
// rotation.

#include "features/settings/tables/editor_element.h"

#include <QtCore/QList>
#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <variant>

namespace calendar {

using settings::tables::FloorMaterial;
using settings::tables::floorMaterialFromAny;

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

// The stored "elements" list as the editor reads it (points kept inside `world`), then the
// drawable kinds: doors, windows and objects other than text labels are not drawn here.
ParsedFp parseElements(const QVariantList &list, const QSizeF &world = QSizeF(1200, 2000));

}  // namespace detail

struct FloorplanVm {
    QString id;
    qint64 w = 1200;
    qint64 h = 2000;
    QList<detail::Elem> elements;
    QList<detail::TableVm> tables;
};

}  // namespace calendar
