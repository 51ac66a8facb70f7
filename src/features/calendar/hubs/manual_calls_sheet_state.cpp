/*
 * Holds the marks by reservation id and stores changes optimistically: the new mark shows first,
 * then the store is awaited, and a failure restores the old one. The lists are computed from these
 * marks on each call, so entries sharing an id move together.
 */
#include "features/calendar/hubs/manual_calls_sheet_state.h"

#include <QtCore/QPointer>

namespace calendar::detail {

ManualCallsSheetState::ManualCallsSheetState(QList<DesktopManualCallEntry> entries, SetCompleted onSetCompleted,
                                             QObject *parent)
    : ChangeNotifier(parent), m_entries(std::move(entries)), m_onSetCompleted(std::move(onSetCompleted)) {
    // A later entry of the same reservation decides its mark.
    for (const DesktopManualCallEntry &e : m_entries) m_completedById.insert(e.block.docId, e.completed);
}

QList<DesktopManualCallEntry> ManualCallsSheetState::toCall() const {
    QList<DesktopManualCallEntry> out;
    // Asks the current mark; e.completed still holds the value from opening.
    for (const DesktopManualCallEntry &e : m_entries)
        if (!isCompleted(e.block.docId)) out.append(e);
    return out;
}

QList<DesktopManualCallEntry> ManualCallsSheetState::called() const {
    QList<DesktopManualCallEntry> out;
    for (const DesktopManualCallEntry &e : m_entries)
        if (isCompleted(e.block.docId)) out.append(e);
    return out;
}

// Parameters are taken by value because the coroutine outlives its caller's arguments.
QCoro::Task<> ManualCallsSheetState::setCompleted(DesktopManualCallEntry entry, bool completed) {
    const QString id = entry.block.docId;
    if (savingIds.contains(id)) co_return;
    const bool previous = m_completedById.value(id, false);
    m_completedById.insert(id, completed);
    savingIds.insert(id);
    notifyListeners();
    QPointer<ManualCallsSheetState> self(this);
    bool failed = false;
    try {
        QCoro::Task<> store = m_onSetCompleted(id, completed);
        co_await std::move(store);
    } catch (const std::exception &) {
        // Only noted in a local, as the state may be gone by now. An empty callback throws
        // std::bad_function_call and also lands here.
        failed = true;
    }
    if (!self) co_return;
    if (failed) {
        m_completedById.insert(id, previous);
        notifyListeners();
        emit saveFailed();
    }
    savingIds.remove(id);
    notifyListeners();
}

}  // namespace calendar::detail
