#pragma once

// The editor's tools and what a tap on the canvas does with each: select, draw a wall in two
// taps, put a pending door or window on the nearest wall, place a pending table, add floor areas
// of the chosen material, add a text label. New walls, doors, windows and tables are left
// unselected; new floor areas and texts are selected. Every change records an undo step first.

#include "features/settings/tables/editor_element.h"

#include <QtCore/QString>

#include <optional>

namespace settings::tables {

class EditorGestures;
class EditorUndoHistory;
class EditorViewport;
class ElementIdClock;
struct FloorplanEditorState;

class EditorTools {
public:
    EditorTools(FloorplanEditorState &plan, EditorUndoHistory &history, EditorGestures &gestures,
                const EditorViewport &viewport, ElementIdClock &ids)
        : m_plan(plan), m_history(history), m_gestures(gestures), m_viewport(viewport), m_ids(ids) {}

    EditorMode mode() const { return m_mode; }
    qint64 floorColor() const { return m_floorColor; }
    FloorMaterial floorMaterial() const { return m_floorMaterial; }
    const std::optional<QPointF> &wallStart() const { return m_wallStart; }
    bool pendingDoor() const { return m_pendingDoor; }
    bool pendingWindow() const { return m_pendingWindow; }
    const std::optional<QString> &pendingTableId() const { return m_pendingTableId; }
    const QString &pendingTableLabel() const { return m_pendingTableLabel; }
    const QString &pendingTableShape() const { return m_pendingTableShape; }
    qint64 pendingMinGuests() const { return m_pendingMinGuests; }
    qint64 pendingMaxGuests() const { return m_pendingMaxGuests; }

    // A new tool: drops a half-drawn wall, a pending door or window, the selection and a running
    // drag; a pending table stays pending.
    void setMode(EditorMode mode);
    // Back to selecting, everything else kept (undo and clearing the selection).
    void enterSelectMode() { m_mode = EditorMode::Select; }
    void startAddFloorMaterial(FloorMaterial material);
    void startAddDoor();
    void startAddWindow();
    void preparePlaceTable(const QString &tableId, const QString &label, const QString &shape, qint64 minGuests,
                           qint64 maxGuests);

    // A tap at a world point (snapped and kept in the world here); true when anything changed
    // that the screens show.
    bool tapWorld(const QPointF &point);
    void addFloorAreaAt(const QPointF &point, qint64 color, FloorMaterial material);
    // The text tool's label at `point`, once the user gave a text that is not blank.
    void addTextAt(const QPointF &point, const QString &text);

private:
    void addWallTo(const QPointF &s);
    bool addOpeningAt(const QPointF &s);
    void placeTableAt(const QPointF &s);

    FloorplanEditorState &m_plan;
    EditorUndoHistory &m_history;
    EditorGestures &m_gestures;
    const EditorViewport &m_viewport;
    ElementIdClock &m_ids;

    EditorMode m_mode = EditorMode::Select;
    qint64 m_floorColor = FloorAreaElement::kDefaultColor;
    FloorMaterial m_floorMaterial = FloorMaterial::Tiles;
    std::optional<QPointF> m_wallStart;
    bool m_pendingDoor = false;
    bool m_pendingWindow = false;
    std::optional<QString> m_pendingTableId;
    QString m_pendingTableLabel;
    QString m_pendingTableShape = QStringLiteral("square");
    qint64 m_pendingMinGuests = 1;
    qint64 m_pendingMaxGuests = 1;
};

}  // namespace settings::tables
