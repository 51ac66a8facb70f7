#pragma once

// The floor plan editor's element model: walls, doors, windows, placed tables, simple objects
// and floor areas in world coordinates ("px", origin top-left, y down, rotations in radians,
// positive clockwise on screen), their shared geometry, and their stored form (one map of a plan
// entry's "elements" list). The table dashboard reads the same stored form with readers of its
// own.

#include <QtCore/QList>
#include <QtCore/QPointF>
#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtCore/QVariantMap>
#include <QtGui/QTransform>

#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace settings::tables {

enum class SimpleObjectKind { Bar, Plant, Stairs, Umbrella, Text, Zone };
enum class DoorSwing { Left, Right };
enum class FloorMaterial { Grass, Parquet, Behaton, Concrete, Tiles };
enum class EditorMode { Select, Tables, Wall, DoorWindow, Floor, Text };
enum class DragKind { None, Pan, MoveElement, ResizeRect, WallA, WallB, WallMove, WallThickness };
// Also the order in which handles are hit-tested and drawn.
enum class RectHandle { Nw, N, Ne, E, Se, S, Sw, W };
enum class EditorResizeKind { Rect, Opening, Wall };

QString simpleObjectKindName(SimpleObjectKind kind);
// Names compare exactly; anything else is none.
std::optional<SimpleObjectKind> simpleObjectKindFromName(const QString &name);
QString floorMaterialName(FloorMaterial material);
// The text form trimmed and lower-cased: "grass"/"trava", "parquet"/"parket", "behaton",
// "concrete"/"beton"; everything else (the empty text too) is tiles.
FloorMaterial floorMaterialFromAny(const QVariant &value);

inline constexpr std::array<RectHandle, 8> kRectHandles{RectHandle::Nw, RectHandle::N, RectHandle::Ne, RectHandle::E,
                                                        RectHandle::Se, RectHandle::S, RectHandle::Sw, RectHandle::W};

struct EditorGrid {
    bool enabled = false;
    int cellPx = 24;  // spacing of the drawn lines
    int snapPx = 12;  // snap step; positive (the reader makes sure)
    double opacity = 0.08;

    EditorGrid copyWithOpacity(double newOpacity) const {
        EditorGrid g = *this;
        g.opacity = newOpacity;
        return g;
    }
    bool operator==(const EditorGrid &) const = default;
};

struct EditorCamera {
    QPointF offset;  // screen pixels
    double scale = 1.0;

    // Translate by the offset, then scale: a world point p is drawn at offset + scale * p.
    QTransform matrix() const;
    QPointF worldToScreen(const QPointF &world) const { return world * scale + offset; }
    QPointF screenToWorld(const QPointF &screen) const { return (screen - offset) / scale; }
    bool operator==(const EditorCamera &) const = default;
};

enum class ElementType { Wall, Door, Window, Table, Object, Floor };

class EditorElement {
public:
    virtual ~EditorElement() = default;
    virtual ElementType type() const = 0;
    virtual QVariantMap toMap() const = 0;

    QString id;
    QPointF position;       // centre; a wall's midpoint; (0, 0) for openings
    double rotation = 0.0;  // rectangle elements only

protected:
    EditorElement() = default;
    EditorElement(const EditorElement &) = default;
    EditorElement &operator=(const EditorElement &) = default;
};

class WallElement final : public EditorElement {
public:
    WallElement(QString wallId, QPointF endA, QPointF endB, int thicknessPx = 8);
    static WallElement missing(const QString &wallId) { return WallElement(wallId, QPointF(), QPointF()); }

    ElementType type() const override { return ElementType::Wall; }
    QVariantMap toMap() const override;
    bool isMissing() const { return a.isNull() && b.isNull(); }
    double length() const;
    // Keeps `position` the midpoint after an end moved.
    void updatePosition() { position = (a + b) / 2.0; }

    QPointF a;
    QPointF b;
    int thickness = 8;
};

// Doors and windows sit in a wall, by its id and a position along it.
class OpeningElement : public EditorElement {
public:
    QString wallId;
    double atT = 0.5;
    double width = 0.0;

protected:
    OpeningElement() = default;
};

class DoorElement final : public OpeningElement {
public:
    DoorElement(QString doorId, QString onWall, double t, double widthPx = 72, DoorSwing doorSwing = DoorSwing::Left);
    ElementType type() const override { return ElementType::Door; }
    QVariantMap toMap() const override;

    DoorSwing swing = DoorSwing::Left;
};

class WindowElement final : public OpeningElement {
public:
    WindowElement(QString windowId, QString onWall, double t, double widthPx = 80);
    ElementType type() const override { return ElementType::Window; }
    QVariantMap toMap() const override;
};

// Tables, objects and floor areas: a rectangle of `size` centred on `position`, turned by `rotation`.
class RectElement : public EditorElement {
public:
    QSizeF size;

protected:
    RectElement() = default;
};

class TableInstanceElement final : public RectElement {
public:
    TableInstanceElement() = default;
    ElementType type() const override { return ElementType::Table; }
    QVariantMap toMap() const override;

    QString tableId;
    QString label;
    QString shape = QStringLiteral("square");
    qint64 minGuests = 1;
    qint64 maxGuests = 1;
};

class SimpleObjectElement final : public RectElement {
public:
    SimpleObjectElement() = default;
    ElementType type() const override { return ElementType::Object; }
    QVariantMap toMap() const override;

    SimpleObjectKind kind = SimpleObjectKind::Bar;
    std::optional<QString> text;
};

class FloorAreaElement final : public RectElement {
public:
    FloorAreaElement() = default;
    ElementType type() const override { return ElementType::Floor; }
    QVariantMap toMap() const override;

    qint64 color = kDefaultColor;
    FloorMaterial material = FloorMaterial::Tiles;

    static constexpr qint64 kDefaultColor = 0xFFE8DCCBLL;
};

using ElementPtr = std::unique_ptr<EditorElement>;
using ElementList = std::vector<ElementPtr>;

// A copy of the same class with the same id and values (a wall's position its midpoint again).
// Any other class fails with the state error "Unsupported editor element: <type name>".
ElementPtr cloneElement(const EditorElement &element);
ElementList cloneElements(const ElementList &elements);

// The stored forms in order, and their canonical JSON text (keys sorted, integers kept apart from
// doubles): two lists are the same plan exactly when these texts are equal.
QVariantList elementsToMaps(const ElementList &elements);
QByteArray elementsJson(const ElementList &elements);
bool sameElements(const ElementList &a, const ElementList &b);
// The canonical JSON text of any stored value, as above.
QByteArray canonicalJson(const QVariant &value);

// Reads a stored "elements" list: entries that are not maps or name no known type are skipped,
// points are clamped into the world (0, 0)-(world), a value of the wrong kind reads as its key's
// default, a whole-valued double in an integer key as that integer.
ElementList readElements(const QVariantList &stored, const QSizeF &world);
// One entry; null when it is skipped.
ElementPtr readElement(const QVariant &stored, const QSizeF &world);

// An integer value as stored: an integer, or a double with a whole value; none otherwise.
std::optional<qint64> storedInteger(const QVariant &value);

// Geometry shared by hit tests and painting.
QPointF rotateVector(const QPointF &v, double theta);
bool rectContains(const RectElement &element, const QPointF &p);
std::array<QPointF, 8> rectHandlePositions(const QPointF &centre, const QSizeF &size, double rotation);
QPointF rectHandleLocal(RectHandle handle, const QSizeF &size);
// The parameter of p's projection on the segment a-b, in [0, 1] (0.5 on a degenerate segment).
double projectT(const QPointF &a, const QPointF &b, const QPointF &p);
double distanceToSegment(const QPointF &a, const QPointF &b, const QPointF &p);
// The ends of an opening's segment on its wall (both `a` on a wall shorter than 0.001).
std::pair<QPointF, QPointF> openingSegment(const QPointF &a, const QPointF &b, double atT, double width);
double vectorLength(const QPointF &v);

}  // namespace settings::tables
