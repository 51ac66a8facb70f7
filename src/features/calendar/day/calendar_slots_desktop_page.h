#pragma once

// The owner's desktop calendar of one "slots" store: the page the calendar tab shows and the
// screen inside it, which keeps one controller per business and serves focus requests.

#include "features/calendar/day/calendar_slots_desktop_shell_state.h"
#include "features/calendar/day/desktop_layout_rules.h"
#include "features/calendar/day/manual_booking_values.h"
#include "features/calendar/day/manual_selection_rules.h"
#include "shared/base/business_path.h"

#include <QCoro/QCoroTask>
#include <QtCore/QHash>
#include <QtWidgets/QFrame>

#include <QtWidgets/QWidget>

#include <memory>

class QFrame;
class QLabel;
class QPushButton;
class QStackedWidget;

namespace core {
class AppContext;
}

namespace calendar {

class CalendarHeaderStrip;
class CalendarSidePanel;
class CalendarTimelinePanel;
namespace detail {
class DesktopReservationHubs;
}
class CalendarToolbar;

struct CalendarSlotsDesktopValues {
    base::BusinessPath business;
    QString businessName;
    QString categorySlug;
    QString categoryName;
    bool dense = false;
};

class CalendarSlotsDesktopShell : public QWidget {
    Q_OBJECT
public:
    CalendarSlotsDesktopShell(core::AppContext &context, CalendarSlotsDesktopValues values, QWidget *parent = nullptr);
    ~CalendarSlotsDesktopShell() override;

    // The screen rebuilt with new values: another business gets a new controller.
    void setValues(CalendarSlotsDesktopValues values);
    const CalendarSlotsDesktopValues &values() const { return m_values; }
    void refresh();

    detail::CalendarSlotsDesktopShellState &state() const { return *m_state; }
    CalendarSlotsDesktopController &controller() const { return m_state->controller(); }
    CalendarTimelinePanel *timelinePanel() const { return m_panel; }
    CalendarToolbar *toolbar() const { return m_toolbar; }
    CalendarHeaderStrip *headerStrip() const { return m_header; }
    // What the header's hub buttons open.
    detail::DesktopReservationHubs &hubs() const { return *m_hubs; }

    // The free-time handlers of the lanes.
    void onTapEmptyLane(const QString &employeeId, int minute);
    void onLongPressEmptyLane(const QString &employeeId, int minute);
    void onDragSelectionLane(const QString &employeeId, int startMinute, int endMinute);
    QString selectionLabel() const;
    // Focus mode on or off (the header's toggle and Escape); keyboard focus follows it on.
    void toggleCalendarFocusMode();
    const detail::DesktopLayout &layoutNow() const { return m_layout; }
    QWidget *sidePanel() const;
    CalendarSidePanel *sidePanelView() const { return m_sidePanel; }
    QWidget *timelineArea() const { return m_timelineArea; }
    QWidget *resizeHandle() const { return m_handle; }
    QWidget *selectionBar() const { return m_selectionBar; }

    // The owner's actions on a selection and on a card's status. Each completes when it has
    // ended; a closed screen ends it silently (a write already sent still happens).
    QCoro::Task<> showManualActionsSheet(QHash<QString, EmployeeMini> employeesById);
    QCoro::Task<> createManualReservation(QHash<QString, EmployeeMini> employeesById);
    QCoro::Task<> createManualBlock(QHash<QString, EmployeeMini> employeesById);
    QCoro::Task<std::optional<booking::ManualGeneratedSlotOption>> pickGeneratedManualSlot(
        booking::ManualReserveDraft booking, QString employeeId);
    QCoro::Task<> quickStatusPicker(ReservationBlock block);
    QHash<QString, EmployeeMini> employeesById() const;

private:
    QCoro::Task<detail::DesktopBusinessBookingMeta> loadBusinessBookingMeta();
    QCoro::Task<booking::ExistingClientPick> upsertClientByEmail(QString email, QString name,
                                                                 std::optional<QString> phone);
    QCoro::Task<QVariantMap> readDoc(QString path);
    QString businessDocPath() const;
    detail::SelectionInput selectionInput(const QString &employeeId) const;
    void refreshSelectionBar();
    void applyLayout();
    void resizeEvent(QResizeEvent *event) override;

private:
    core::AppContext &m_context;
    CalendarSlotsDesktopValues m_values;
    std::unique_ptr<detail::CalendarSlotsDesktopShellState> m_state;
    QStackedWidget *m_stack;
    QWidget *m_progress;
    QLabel *m_error;
    QWidget *m_content;
    CalendarHeaderStrip *m_header;
    CalendarToolbar *m_toolbar;
    CalendarTimelinePanel *m_panel;
    QFrame *m_timelineArea;
    QWidget *m_handle;
    CalendarSidePanel *m_sidePanel;
    detail::DesktopLayout m_layout;
    QWidget *m_selectionBar;
    QLabel *m_selectionLabel;
    detail::DesktopReservationHubs *m_hubs;
};

class CalendarSlotsDesktopPage : public QWidget {
    Q_OBJECT
public:
    CalendarSlotsDesktopPage(core::AppContext &context, CalendarSlotsDesktopValues values, QWidget *parent = nullptr);
    CalendarSlotsDesktopShell *shell() const { return m_shell; }

private:
    CalendarSlotsDesktopShell *m_shell;
};

}  // namespace calendar
