#pragma once

// The clients to call by telephone, in two tabs ("to call" and "called") of the entries the
// sheet opened with. A tick moves an entry to the other tab at once and stores the mark; a mark
// that cannot be stored moves it back with a snack bar. A card opens its reservation.

#include "features/calendar/hubs/manual_calls_sheet_state.h"

#include <QtWidgets/QWidget>

#include <functional>

class QTabWidget;
class QVBoxLayout;

namespace calendar::detail {

class ManualCallsSheet : public QWidget {
    Q_OBJECT
public:
    using DayLabel = std::function<QString(const QDateTime &)>;
    using OnOpen = std::function<void(const DesktopManualCallEntry &)>;

    ManualCallsSheet(QList<DesktopManualCallEntry> entries, DayLabel dayLabel, OnOpen onOpen,
                     ManualCallsSheetState::SetCompleted onSetCompleted, QWidget *parent = nullptr);

    ManualCallsSheetState &state() const { return *m_state; }
    QTabWidget *tabs() const { return m_tabs; }

    static constexpr const char *kSaveFailedText = "Promjena nije spremljena. Pokušajte ponovno.";

signals:
    void rebuilt();

private:
    void requestRebuild();
    void rebuild();
    void buildList(QVBoxLayout *list, const QList<DesktopManualCallEntry> &entries, bool calledTab);
    QWidget *card(const DesktopManualCallEntry &entry, bool calledTab);

    ManualCallsSheetState *m_state;
    DayLabel m_dayLabel;
    OnOpen m_onOpen;
    QTabWidget *m_tabs;
    QVBoxLayout *m_toCallList;
    QVBoxLayout *m_calledList;
    bool m_rebuildPending = false;
};

}  // namespace calendar::detail
