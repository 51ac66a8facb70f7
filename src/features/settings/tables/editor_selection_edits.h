#pragma once

// What the user does with the selection: clear it, delete, duplicate, rotate, resize by handles
// (resize mode) or by numbers (the resize inspector), edit a label's text. Each edit records an
// undo step first and marks the plan unsaved; each returns whether anything changed, and an
// empty selection, an unknown id or an element of the wrong kind change nothing.

#include "features/settings/tables/editor_element.h"

#include <optional>

namespace settings::tables {

class EditorGestures;
class EditorTools;
class EditorUndoHistory;
class ElementIdClock;
struct FloorplanEditorState;

// A request to open the numeric resize inspector for one element.
struct EditorResizeUiState {
    QString id;
    EditorResizeKind kind = EditorResizeKind::Rect;
    QString title;
    std::optional<double> width;
    std::optional<double> height;
    std::optional<double> length;
    std::optional<double> thickness;

    bool operator==(const EditorResizeUiState &) const = default;
};

class EditorSelectionEdits {
public:
    EditorSelectionEdits(FloorplanEditorState &plan, EditorUndoHistory &history, EditorTools &tools,
                         EditorGestures &gestures, ElementIdClock &ids)
        : m_plan(plan), m_history(history), m_tools(tools), m_gestures(gestures), m_ids(ids) {}

    // Also leaves resize mode and returns to the select tool.
    bool clearSelection();
    // The one selected element as the tool bar names it.
    QString selectedElementLabel() const;
    // Walls take their doors and windows along.
    bool deleteSelected();
    // Copies two snap steps down and right (doors and windows in place on their wall); the
    // copies become the selection.
    bool duplicateSelected();
    // Tables, objects and floor areas turn; walls, doors and windows stay.
    bool rotateSelected(double degrees);
    // Resize mode needs exactly one table, object or floor area selected; leaving it always works.
    bool toggleResizeMode();
    bool leaveResizeMode();
    // The answer of the text dialog for the label `id`, against the plan as it is now.
    bool setText(const QString &id, const QString &answer);

    std::optional<EditorResizeUiState> resizeStateForSelected() const;
    bool applyOpeningWidth(const QString &id, std::optional<double> width);
    bool applyWall(std::optional<double> length, std::optional<double> thickness, const QString &id);
    bool applyRectSize(const QString &id, std::optional<double> width, std::optional<double> height,
                       bool lockProportion);

private:
    FloorplanEditorState &m_plan;
    EditorUndoHistory &m_history;
    EditorTools &m_tools;
    EditorGestures &m_gestures;
    ElementIdClock &m_ids;
};

}  // namespace settings::tables
