/*
 * Moves whole element lists between two stacks with the newest at the back; undo and redo each
 * park a clone of the caller's current list on the opposite stack before handing one out.
 */
#include "features/settings/tables/editor_undo_history.h"

namespace settings::tables {

void EditorUndoHistory::record(ElementList before) {
    m_undo.push_back(std::move(before));
    // The push comes first, so a 51st entry drops the oldest.
    if (int(m_undo.size()) > kLimit) m_undo.erase(m_undo.begin());
    m_redo.clear();
}

std::optional<ElementList> EditorUndoHistory::undo(const ElementList &current) {
    if (m_undo.empty()) return std::nullopt;
    m_redo.push_back(cloneElements(current));
    ElementList last = std::move(m_undo.back());
    m_undo.pop_back();
    return last;
}

std::optional<ElementList> EditorUndoHistory::redo(const ElementList &current) {
    if (m_redo.empty()) return std::nullopt;
    m_undo.push_back(cloneElements(current));
    ElementList last = std::move(m_redo.back());
    m_redo.pop_back();
    return last;
}

void EditorUndoHistory::clear() {
    m_undo.clear();
    m_redo.clear();
}

}  // namespace settings::tables
