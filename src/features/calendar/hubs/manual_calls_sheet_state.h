#pragma once

// What the manual calls sheet keeps while it is open: each reservation's "called" mark (from the
// entries it opened with, then changed only here) and which marks are being stored. A change
// shows at once; a failed store puts the mark back and says so.

#include "features/calendar/hubs/desktop_manual_call_entry.h"
#include "platform/ui/change_notifier.h"

#include <QtCore/QHash>
#include <QtCore/QSet>

#include <QCoro/QCoroTask>

#include <functional>

namespace calendar::detail {

class ManualCallsSheetState : public platform::ChangeNotifier {
    Q_OBJECT
public:
    // Stores one mark; completes when it is stored, fails otherwise.
    using SetCompleted = std::function<QCoro::Task<>(QString reservationDocId, bool completed)>;

    ManualCallsSheetState(QList<DesktopManualCallEntry> entries, SetCompleted onSetCompleted,
                          QObject *parent = nullptr);

    const QList<DesktopManualCallEntry> &entries() const { return m_entries; }
    // The entries in their order, split by their current mark.
    QList<DesktopManualCallEntry> toCall() const;
    QList<DesktopManualCallEntry> called() const;
    bool isCompleted(const QString &docId) const { return m_completedById.value(docId, false); }
    bool isSaving(const QString &docId) const { return savingIds.contains(docId); }

    // Ignored while the same reservation's change is under way. Safe to await after the state is
    // gone (the sheet closed): it then stops without touching it.
    QCoro::Task<> setCompleted(DesktopManualCallEntry entry, bool completed);

signals:
    // A change was not stored (the mark is back where it was).
    void saveFailed();

private:
    QList<DesktopManualCallEntry> m_entries;
    SetCompleted m_onSetCompleted;
    QHash<QString, bool> m_completedById;
    QSet<QString> savingIds;
};

}  // namespace calendar::detail
