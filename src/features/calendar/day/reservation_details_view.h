#pragma once

// The details mode of the desktop calendar's side panel: the opened reservation or time block
// with every owner action on it, its details card and, for an active reservation with a chat,
// the embedded conversation. It keeps no copy of the reservation: a change of the controller
// that touches what it shows builds it again from `selectedDetails`, and the actions' results
// come back the same way through the live listener.

#include "features/calendar/chat/owner_reservation_chat_view.h"
#include "features/calendar/day/calendar_slots_desktop_controller.h"
#include "features/calendar/details/reservation_details_readers.h"
#include "shared/base/business_path.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QFrame;
class QScrollArea;
class QVBoxLayout;

namespace core {
class AppContext;
}

namespace calendar {

class OwnerReservationFlows;

namespace detail {

struct DetailsViewDerived;
struct SidePanelLook;

class ReservationDetailsView : public QWidget {
    Q_OBJECT
public:
    ReservationDetailsView(core::AppContext &context, CalendarSlotsDesktopController &controller, bool dense,
                           QWidget *parent = nullptr);

    // Builds again on the next turn of the event loop (never under a control's own click).
    void requestRebuild();
    // Builds again only when what it shows changed: the opened reservation's block or document,
    // the day and whether it has started (the buttons read both), or the look.
    void refresh();
    void setDense(bool dense);
    bool busy() const { return m_busy; }
    bool segmentsExpanded() const { return m_segmentsExpanded; }
    OwnerReservationChatView *chatView() const { return m_chat; }

    // The owner's actions, as OwnerReservationFlows runs them for this view; each completes when
    // its work and its message are done and never fails towards its caller.
    QCoro::Task<> act(QString key);
    QCoro::Task<> showSegmentActionsDialog(QList<ReservationSegmentViewItem> segments);
    QCoro::Task<> moveWholeReservationFromDetails();
    QCoro::Task<> moveSegmentFromDetails(ReservationSegmentViewItem segment);
    QCoro::Task<> editSegmentPlan(QList<ReservationSegmentViewItem> segments);
    QCoro::Task<> editWorkAllocations();
    QCoro::Task<> openResourcesEditor();
    QCoro::Task<> openReservationSale();
    QCoro::Task<> deleteReservationSale();
    void openClientDetails();
    QCoro::Task<> openEditServicesSheet();
    QCoro::Task<> openMoveFlow();

signals:
    void rebuilt();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // The view built from the opened reservation, one step per part of the panel from the top.
    void rebuild();
    QWidget *emptyNote(const SidePanelLook &look) const;
    QWidget *backToListButton(const SidePanelLook &look);
    QWidget *busyBar();
    void addActionButtons(QVBoxLayout *col, const SidePanelLook &look, const DesktopReservationDetails &details,
                          const DetailsViewDerived &d);
    QFrame *detailsCard(const SidePanelLook &look, const DesktopReservationDetails &details,
                        const DetailsViewDerived &d);
    void addClientTitle(QVBoxLayout *cv, const SidePanelLook &look, const DesktopReservationDetails &details);
    QWidget *statusPills(const SidePanelLook &look, const DesktopReservationDetails &details) const;
    QWidget *saleBlock(const SidePanelLook &look, const DetailsViewDerived &d);
    void addSegmentSection(QVBoxLayout *cv, const SidePanelLook &look, const DetailsViewDerived &d);
    // Puts `body` in place of the one shown.
    void replaceBody(QWidget *body);
    // Starts one of the flows above, its failures reported as `what`.
    std::function<void()> starter(QCoro::Task<> (ReservationDetailsView::*start)(), const QString &what);
    void setBusy(bool busy);
    struct ShownInputs {
        std::optional<ReservationBlock> block;
        QVariantMap raw;
        QDate today;
        bool started = false;
        bool dark = false;
        QRgb primary = 0;
        bool operator==(const ShownInputs &) const = default;
    };
    ShownInputs shownInputs() const;
    bool english() const;
    QString errorPrefix() const;
    // The flows on the reservation `docId` as this view runs them: busy while a change runs,
    // the calendar's employees, messages that outlive the view.
    OwnerReservationFlows flowsFor(const QString &docId);
    void updateChat(const std::optional<DesktopReservationDetails> &details, bool shown);
    void applyChatHeight();
    // Runs an action after the click that asked for it has been handled.
    template <class F>
    void later(F action);

    core::AppContext &m_context;
    QPointer<CalendarSlotsDesktopController> m_controller;
    const base::BusinessPath m_business;
    bool m_dense;
    bool m_busy = false;
    bool m_segmentsExpanded = false;
    std::optional<QString> m_lastReservationDocId;
    bool m_rebuildPending = false;
    std::optional<ShownInputs> m_shown;

    QScrollArea *m_scroll;
    QVBoxLayout *m_column;
    QPointer<QWidget> m_body;
    QPointer<OwnerReservationChatView> m_chat;
};

}  // namespace detail

}  // namespace calendar
