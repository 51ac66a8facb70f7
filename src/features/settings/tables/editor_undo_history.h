#pragma once

// The editor's undo and redo: copies of the whole element list. Recording keeps the latest 50
// steps; redo pushes back without that limit; a new step empties the redo side.

#include "features/settings/tables/editor_element.h"

#include <optional>
#include <vector>

namespace settings::tables {

class EditorUndoHistory {
public:
    static constexpr int kLimit = 50;

    const std::vector<ElementList> &undoStack() const { return m_undo; }
    const std::vector<ElementList> &redoStack() const { return m_redo; }
    bool canUndo() const { return !m_undo.empty(); }
    bool canRedo() const { return !m_redo.empty(); }

    // One step: the elements as they were before a change.
    void record(ElementList before);
    void recordBefore(const ElementList &current) { record(cloneElements(current)); }
    // The list to put back, with `current` kept for the other direction; none when there is
    // nothing to go back (or forward) to.
    std::optional<ElementList> undo(const ElementList &current);
    std::optional<ElementList> redo(const ElementList &current);
    void clear();

private:
    std::vector<ElementList> m_undo;
    std::vector<ElementList> m_redo;
};

}  // namespace settings::tables
