#pragma once

// The panel at the right of the desktop calendar: in list mode the business's pending or
// confirmed reservations from today on, with a search by client name; in details mode the
// opened reservation; collapsed, only the button that expands it. Tab, mode, collapse and
// selection live in the controller; the panel keeps only its search.

#include "features/calendar/day/calendar_slots_desktop_controller.h"
#include "features/calendar/day/reservation_details_view.h"

#include <QtCore/QDate>
#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtWidgets/QFrame>

#include <optional>

class QLabel;
class QLineEdit;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace core {
class AppContext;
}

namespace calendar {

namespace detail {
class SidePanelEntry;
class TabButton;
}  // namespace detail

class CalendarSidePanel : public QWidget {
    Q_OBJECT
public:
    explicit CalendarSidePanel(core::AppContext &context, QWidget *parent = nullptr);

    // Called on every change of the screen; another controller clears and closes the search.
    // The panel builds again on the next turn of the event loop.
    void setController(CalendarSlotsDesktopController &controller, bool dense);
    CalendarSlotsDesktopController *controller() const { return m_controller; }

    void toggleSearch();
    bool searchOpen() const { return m_searchOpen; }
    QString searchText() const;
    // The entries shown now (the tab's list through the search).
    const QList<ReservationBlock> &shownEntries() const { return m_shown; }
    detail::ReservationDetailsView *detailsView() const { return m_details; }

signals:
    void rebuilt();

private:
    void requestRebuild();
    void rebuild();
    // Brings the list's entries in line with `m_shown`: an entry per listed block, kept while
    // its reservation stays listed, so the scroll position and the entries under the pointer
    // stay too.
    void updateList();
    void applyLook();
    class ListLayout;

    core::AppContext &m_context;
    QPointer<CalendarSlotsDesktopController> m_controller;
    bool m_dense = false;
    bool m_searchOpen = false;
    bool m_searchToggleShowsClose = false;
    bool m_rebuildPending = false;
    QList<ReservationBlock> m_shown;
    // What `m_shown` was read from; a notification that leaves all of it alone (a tap elsewhere,
    // the width) reads the list again for nothing.
    struct ListInputs {
        QList<ReservationBlock> reservations;
        DesktopSideTab tab = DesktopSideTab::pending;
        QString search;
        QDate today;
        bool operator==(const ListInputs &o) const {
            return reservations.isSharedWith(o.reservations) && tab == o.tab && search == o.search && today == o.today;
        }
    };
    std::optional<ListInputs> m_listInputs;
    // The entries by document id and the block's place among that reservation's listed blocks,
    // and the look and language they were made for.
    QHash<QString, detail::SidePanelEntry *> m_entries;
    QString m_entriesLook;

    QWidget *m_collapsed;
    QToolButton *m_expand;
    QFrame *m_frame;
    QLabel *m_title;
    QToolButton *m_searchToggle;
    QToolButton *m_collapse;
    QWidget *m_searchRow;
    QLineEdit *m_search;
    QToolButton *m_clear;
    QWidget *m_tabs;
    detail::TabButton *m_pendingTab;
    detail::TabButton *m_confirmedTab;
    QScrollArea *m_listScroll;
    QWidget *m_noResults;
    QWidget *m_listContent;
    ListLayout *m_listLayout;
    QVBoxLayout *m_frameLayout;
    QPointer<detail::ReservationDetailsView> m_details;
};

}  // namespace calendar
