#pragma once

// The canvas' scale gestures (one-pointer drags, pinches and trackpad gestures alike): a pinch
// zooms about the point under the fingers; a drag pans the empty canvas, moves an element, drags
// a wall's ends, body or thickness, or resizes a rectangle element by a handle or an edge. One
// gesture makes at most one undo step, decided once at its end.

#include "features/settings/tables/editor_element.h"

#include <optional>

namespace settings::tables {

class EditorUndoHistory;
class EditorViewport;
struct FloorplanEditorState;

// The running drag gesture.
struct DragAction {
    DragKind kind = DragKind::None;
    std::optional<QString> elementId;
    std::optional<RectHandle> handle;
    QPointF startWorld;
    QPointF startPosition;
    QSizeF startSize{0, 0};
    double startRotation = 0.0;
    std::optional<QPointF> startA;
    std::optional<QPointF> startB;
    std::optional<int> startThickness;
};

class EditorGestures {
public:
    EditorGestures(FloorplanEditorState &plan, EditorViewport &viewport, EditorUndoHistory &history)
        : m_plan(plan), m_viewport(viewport), m_history(history) {}

    const DragAction &drag() const { return m_drag; }
    void resetDrag() { m_drag = DragAction(); }
    // A new tool: a running pinch starts over from the camera as it is.
    void forgetPinch();
    // A new plan was read: the running gesture makes no undo step.
    void dropSnapshot() { m_snapshot.reset(); }

    // Each returns whether the screens need to hear of it.
    bool start(const QPointF &focalPoint);
    // `scale` since the gesture began; `focalDelta` the focal point's movement since the last update.
    bool update(double scale, const QPointF &focalPoint, const QPointF &focalDelta);
    void end();

private:
    void pinch(double scale, const QPointF &focalPoint);
    void startResize(RectHandle handle, RectElement &rect, const QPointF &s);
    void startOnWallOrElement(const QPointF &s);
    bool dragWall(const QPointF &s);
    bool resize(const QPointF &s);

    FloorplanEditorState &m_plan;
    EditorViewport &m_viewport;
    EditorUndoHistory &m_history;
    DragAction m_drag;
    std::optional<ElementList> m_snapshot;
    std::optional<double> m_startScale;
    std::optional<QPointF> m_pinchAnchorWorld;
};

}  // namespace settings::tables
