/*
 * Coroutines that take an owner's change to a reservation from the first question to the message
 * that reports it. A changing flow awaits its dialogs, raises the busy state, awaits a call on
 * m_actions that gives back an optional failure text (empty means success) and reports through
 * finishStatus, finishEdit or tell. m_screen is a QPointer that turns null once the widget is
 * deleted, so it is tested again after a wait before it serves as a dialog's parent. The work
 * split runs on its own or as a step of changeStatus, which goes on only when the split returns
 * true.
 */
#include "features/calendar/details/owner_reservation_flows.h"

#include "core/app_context.h"
#include "core/auth/owner_session.h"
#include "features/calendar/common/owner_cancel_reason_picker.h"
#include "features/calendar/details/reservation_action_dialogs.h"
#include "features/calendar/details/reservation_details_sections.h"
#include "features/calendar/details/reservation_resources_editor.h"
#include "features/calendar/details/segment_plan_editor.h"
#include "features/calendar/details/segmented_plan_editor_dialog.h"
#include "features/calendar/details/work_allocation_sheet.h"
#include "features/calendar/manual/manual_reserve_sheet.h"
#include "features/calendar/move/reservation_move_flow.h"
#include "features/magacin/reservation_sale_sheet.h"
#include "l10n/app_localizations.h"
#include "platform/docs/firestore.h"
#include "platform/ui/decorations.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/navigator.h"
#include "platform/ui/snackbar.h"
#include "platform/ui/theme_tokens.h"
#include "shared/base/app_error.h"
#include "shared/base/value_readers.h"

#include <QCoro/QCoroTimer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>

#include <chrono>

namespace calendar {

namespace {

// Reads the whole reservation just to ask it one question, so the answer comes from the same
// reader that builds its details. Without a selected store the flag stays false.
bool workAllocationOffered(const core::OwnerSession &session, const QVariantMap &data) {
    const std::optional<core::StoreContext> &store = session.selectedStore();
    ReservationDetailsFlags flags;
    flags.workAllocationEnabled = store && store->workAllocationEnabled;
    return readReservationDetails(data, flags, QString(), QDate::currentDate()).workAllocationOffered();
}

}  // namespace

// The members are initialised in the order the class declares them, so m_business and m_docId are
// ready when m_actions is built from them. The parameters are already moved from by then, which is
// why the members are passed. The context is kept as a pointer and must outlive this object.
OwnerReservationFlows::OwnerReservationFlows(QWidget *screen, core::AppContext &context, base::BusinessPath business,
                                             QString docId, Screen rules)
    : m_screen(screen),
      m_context(&context),
      m_business(std::move(business)),
      m_docId(std::move(docId)),
      m_rules(std::move(rules)),
      m_l10n(context.localizations()),
      m_actions(context, m_business, m_docId) {}

// Calling an empty std::function throws, so a screen without a busy state has to be skipped here.
void OwnerReservationFlows::setBusy(bool busy) const {
    if (m_rules.setBusy) m_rules.setBusy(busy);
}

// Silent once the screen is gone, so a caller needs no test of its own just to report.
void OwnerReservationFlows::tell(const QString &text) const {
    if (m_screen) platform::Snackbar::show(m_screen, text);
}

// The receiver of the message decides the rest. With the screen open, the text goes there and the
// busy state is cleared. With the screen closed and tellsAfterClosing set, the text goes to the
// window, the busy state is left alone, and a successful change that leaves still calls leave.
void OwnerReservationFlows::finishStatus(const QPointer<QWidget> &window, const std::optional<QString> &failure,
                                         const QString &text, bool leaves) const {
    // A cancelled, denied or removed reservation may leave the live data (and close its screen)
    // before the change reports back: its message then goes to the window that held it.
    QWidget *messageTo = m_screen ? m_screen.data() : (m_rules.tellsAfterClosing ? window.data() : nullptr);
    // With no receiver the method ends here, so leave is not called either.
    if (!messageTo) return;
    platform::Snackbar::show(messageTo, text);
    // Cleared before leave runs, since leave may take away the screen that the busy state belongs
    // to.
    if (m_screen) setBusy(false);
    if (!failure && leaves && m_rules.leave) m_rules.leave();
}

// A failure wins over `saved`. When there is neither, the owner closed the editor and only the
// busy state changes.
void OwnerReservationFlows::finishEdit(const std::optional<QString> &failure, bool saved,
                                       const QString &savedText) const {
    if (failure) tell(m_rules.editFailedPrefix + *failure);
    else if (saved) tell(savedText);
    // Needed on all three outcomes, because editInventory and editServices raise the busy state
    // before their editor opens.
    setBusy(false);
}

// The optional steps run in a fixed order: confirmation, work split, cancellation reason, then the
// change itself. Backing out of a step ends the flow before the status is touched. The split
// belongs to "done" and the reason to "cancelled", so one run never asks for both. The arguments
// are taken by value because the coroutine still reads them after its waits.
QCoro::Task<> OwnerReservationFlows::changeStatus(QString from, QString to, QVariantMap data) const {
    if (!m_screen) co_return;
    if (m_rules.confirmsStatusChange) {
        auto asking = confirmStatusChange(from, to);
        const bool confirmed = co_await std::move(asking);
        if (!m_screen || !confirmed) co_return;
    }
    // The reservation is read last, only when the screen's rule and the "done" status already call
    // for a split.
    if (m_rules.allocatesBeforeFinishing && to == QLatin1String("done") &&
        workAllocationOffered(m_context->session(), data)) {
        // The parts are settled before the reservation counts as finished.
        auto allocating = editWorkAllocations(data);
        // False covers both a dismissed sheet and a failed save. editWorkAllocations has already
        // told a failure and cleared the busy state, so returning quietly is enough. After true
        // the split is stored, and a status change that then fails does not take it back.
        const bool saved = co_await std::move(allocating);
        if (!m_screen || !saved) co_return;
    }
    if (m_rules.confirmsStatusChange) {
        // The question's overlay goes before the next step opens one of its own.
        const std::chrono::milliseconds pause(10);
        auto pausing = QCoro::sleepFor(pause);
        co_await std::move(pausing);
        if (!m_screen) co_return;
    }
    // Stays empty for every status but "cancelled" and is passed on that way. In the branch below,
    // an empty reason means that the picker gave none, and the cancellation is dropped.
    std::optional<QString> reason;
    if (to == QLatin1String("cancelled")) {
        auto picking = showOwnerCancellationReasonPicker(m_screen);
        reason = co_await std::move(picking);
        if (!m_screen || !reason) co_return;
    }
    // Taken before the change starts, because a closed screen can no longer be asked for its
    // window. The QPointer also covers the window itself being deleted during the wait.
    const QPointer<QWidget> window(m_screen->window());
    setBusy(true);
    auto action = m_actions.changeStatus(from, to, reason);
    const std::optional<QString> failure = co_await std::move(action);
    const bool en = m_l10n->isEnglish();
    // Built whether or not the screen is still there, since finishStatus may show it in the
    // window. m_l10n is a shared pointer held by this object, so the wording does not depend on
    // the screen.
    const QString text = failure
                             ? m_rules.statusFailedPrefix + *failure
                             : (en ? QStringLiteral("Status changed to: ") : QStringLiteral("Status promijenjen u: ")) +
                                   reservationStatusLabel(to, en);
    // For "done" this is false whatever the rule says. For "cancelled" or "denied" it follows
    // leavesAfterCancelOrDenial, and finishStatus still stays put when the change failed.
    const bool leaves =
        m_rules.leavesAfterCancelOrDenial && (to == QLatin1String("cancelled") || to == QLatin1String("denied"));
    finishStatus(window, failure, text, leaves);
}

// Ends like changeStatus, but always asks finishStatus to leave, without consulting
// leavesAfterCancelOrDenial. A failed removal still keeps the owner on the screen.
QCoro::Task<> OwnerReservationFlows::removeBlock() const {
    if (!m_screen) co_return;
    auto confirming = confirmBlockRemoval(m_screen, *m_l10n);
    const bool confirmed = co_await std::move(confirming);
    if (!m_screen || !confirmed) co_return;
    const QPointer<QWidget> window(m_screen->window());
    setBusy(true);
    auto action = m_actions.removeBlock();
    const std::optional<QString> failure = co_await std::move(action);
    // The failure prefix is chosen by language here; statusFailedPrefix is not used for blocks.
    const QString text =
        failure ? (m_l10n->isEnglish() ? QStringLiteral("Error: ") : QString::fromUtf8("Greška: ")) + *failure
                : blockRemovedText(*m_l10n);
    finishStatus(window, failure, text, true);
}

// Shows both statuses through reservationStatusLabel, so the owner reads labels and not the stored
// values. The two buttons answer with a bool, which the last line relies on.
QCoro::Task<bool> OwnerReservationFlows::confirmStatusChange(QString from, QString to) const {
    const bool en = m_l10n->isEnglish();
    auto *text = new QLabel((en ? QStringLiteral("From ") : QStringLiteral("Sa ")) + reservationStatusLabel(from, en) +
                            (en ? QStringLiteral(" to ") : QStringLiteral(" na ")) + reservationStatusLabel(to, en));
    text->setObjectName(QStringLiteral("statusChangeText"));
    text->setWordWrap(true);
    auto *frame =
        new platform::DialogFrame(en ? QStringLiteral("Change status?") : QStringLiteral("Promijeni status?"), text);
    frame->setObjectName(QStringLiteral("statusChangeDialog"));
    frame->addAction(QStringLiteral("no"), en ? QStringLiteral("No") : QStringLiteral("Ne"), false);
    QPushButton *yes = frame->addAction(QStringLiteral("yes"), en ? QStringLiteral("Yes") : QStringLiteral("Da"), true,
                                        platform::DialogFrame::Look::Filled);
    platform::setRole(yes, QStringLiteral("flowConfirm"));
    const platform::ModalOptions options = platform::ModalOptions::dialog();
    auto dialog = platform::showDialogFrame(m_screen, frame, options);
    const QVariant answer = co_await std::move(dialog);
    // An answer that is not a bool counts as no. toBool() alone would not be strict enough, as it
    // also turns a non-zero number into true.
    co_return answer.typeId() == QMetaType::Bool &&answer.toBool();
}

// A list held by the screen is used as it is, even when empty; the business is read only if the
// screen supplies no function. An exception from that read reaches runMove or editWorkAllocations,
// which both turn it into a failure text.
QCoro::Task<QList<EmployeeMini>> OwnerReservationFlows::employees() const {
    if (m_rules.employees) {
        const QList<EmployeeMini> held = m_rules.employees();
        co_return held;
    }
    docs::Firestore *firestore = &m_context->firestore();
    auto loading = loadReservationEmployees(firestore, m_business);
    const QList<EmployeeMini> loaded = co_await std::move(loading);
    co_return loaded;
}

// Gives none when the screen has closed, when nobody else can take the work, or when the sheet
// returns no choice. With employees a, b and c and the current one b, the sheet offers a and c. If
// the current id matches nobody, the whole list is offered.
QCoro::Task<std::optional<EmployeeMini>> OwnerReservationFlows::pickTarget(QString currentEmployeeId,
                                                                           QString title) const {
    auto loading = employees();
    const QList<EmployeeMini> all = co_await std::move(loading);
    if (!m_screen) co_return std::nullopt;
    QList<EmployeeMini> candidates;
    for (const EmployeeMini &e : all)
        if (e.id != currentEmployeeId) candidates.append(e);
    if (candidates.isEmpty()) {
        // Told here because runMove treats every missing target alike and ends without a message.
        tell(OwnerReservationActions::noOtherEmployeeText());
        co_return std::nullopt;
    }
    auto picking = showTargetEmployeeSheet(m_screen, candidates, title);
    const std::optional<EmployeeMini> chosen = co_await std::move(picking);
    if (!m_screen) co_return std::nullopt;
    co_return std::optional<EmployeeMini>(chosen);
}

// Shared body of moveWhole and moveSegment; `whole` selects the title, the action and the success
// text. An exception from loading, picking or moving ends up in the same `failure` that the action
// returns, so there is one place to report from.
QCoro::Task<> OwnerReservationFlows::runMove(ReservationBlock block, bool whole) const {
    if (!m_screen) co_return;
    std::optional<QString> failure;
    QString targetName;
    try {
        QString title;
        if (m_rules.titlesMoveTarget)
            title = whole ? QStringLiteral("Premjesti kompletnu uslugu") : QStringLiteral("Premjesti segment");
        auto picking = pickTarget(block.employeeId, title);
        const std::optional<EmployeeMini> target = co_await std::move(picking);
        // Leaves before the busy state is raised, so there is nothing to clear.
        if (!m_screen || !target) co_return;
        setBusy(true);
        // Copied out because `target` ends with the try block, while the success text needs the
        // name after it.
        targetName = target->displayName;
        const EmployeeMini to = *target;
        auto action = whole ? m_actions.moveWhole(block, to) : m_actions.moveSegment(block, to);
        failure = co_await std::move(action);
    } catch (const std::exception &e) {
        failure = base::AppError::textOf(e);
    }
    // A move that finishes after the screen has closed stays done but is not told; the fallback to
    // the window exists only in finishStatus.
    if (!m_screen) co_return;
    if (failure) tell(OwnerReservationActions::failedText(*failure));
    else if (whole) tell(OwnerReservationActions::movedWholeText(targetName));
    else tell(OwnerReservationActions::movedSegmentText(targetName));
    setBusy(false);
}

QCoro::Task<> OwnerReservationFlows::moveWhole(ReservationBlock block) const {
    auto moving = runMove(std::move(block), true);
    co_await std::move(moving);
}

QCoro::Task<> OwnerReservationFlows::moveSegment(ReservationBlock block) const {
    auto moving = runMove(std::move(block), false);
    co_await std::move(moving);
}

void OwnerReservationFlows::refuseMove(const std::exception &why) const {
    tell(OwnerReservationActions::failedText(base::AppError::textOf(why)));
}

// The editor's request is turned into a segment address against the same `items` the editor was
// given, so the list must not be changed or reordered in between. An empty list ends the flow
// without a message.
QCoro::Task<> OwnerReservationFlows::editSegmentPlan(QList<ReservationSegmentViewItem> segments,
                                                     QVariantMap data) const {
    QList<SegmentPlanEditorItem> items;
    // The braces fill SegmentPlanEditorItem by position, so a change to its field order has to be
    // followed here.
    for (const ReservationSegmentViewItem &s : segments)
        items.append({s.index, s.segmentName, s.serviceName, s.employeeName, s.kind, s.start, s.end, s.segmentId});
    if (items.isEmpty() || !m_screen) co_return;
    // Worked out once and given to both the editor and the save, so the new duration is stored
    // under the same step it was edited with.
    const int step = inferSegmentEditPeriodMin(data, items);
    auto editing = showSegmentedPlanEditor(m_screen, items, step);
    const std::optional<SegmentDurationEditRequest> request = co_await std::move(editing);
    if (!m_screen || !request) co_return;
    setBusy(true);
    const int minutes = request->newDurationMin;
    const SegmentAddress segment = segmentAddressOf(items, *request);
    auto action = m_actions.editSegmentDuration(minutes, step, segment);
    const std::optional<QString> failure = co_await std::move(action);
    if (!m_screen) co_return;
    tell(failure ? OwnerReservationActions::failedText(*failure) : OwnerReservationActions::segmentPlanSavedText());
    setBusy(false);
}

// Failures returned by the action and exceptions from any step meet in `failure`, and the result
// is simply its absence. A dismissed sheet returns false earlier and without a message.
QCoro::Task<bool> OwnerReservationFlows::editWorkAllocations(QVariantMap data, QString fallbackEmployeeId) const {
    if (!m_screen) co_return false;
    std::optional<QString> failure;
    try {
        auto loading = employees();
        const QList<EmployeeMini> all = co_await std::move(loading);
        if (!m_screen) co_return false;
        const QVariant stored = data.value(QStringLiteral("employeeId"));
        // A missing id and one made only of spaces both end up empty and give way to the fallback.
        // A stored " e1 " becomes "e1"; a blank one with the fallback " e7 " gives "e7".
        QString primary = base::isNone(stored) ? QString() : base::textForm(stored).trimmed();
        if (primary.isEmpty()) primary = fallbackEmployeeId.trimmed();
        auto allocating = showWorkAllocationSheet(m_screen, all, primary, data);
        const std::optional<QList<ReservationWorkAllocation>> chosen = co_await std::move(allocating);
        if (!m_screen || !chosen) co_return false;
        setBusy(true);
        const QList<ReservationWorkAllocation> allocations = *chosen;
        auto action = m_actions.setWorkAllocations(allocations);
        failure = co_await std::move(action);
    } catch (const std::exception &e) {
        failure = base::AppError::textOf(e);
    }
    // The save has already finished here, so its real result is returned even though nobody is
    // left to tell.
    if (!m_screen) co_return !failure;
    tell(OwnerReservationActions::workAllocationText(failure));
    setBusy(false);
    co_return !failure;
}

// The busy state covers loading, editing and saving, so each way out with the screen still open
// has to clear it. Loading comes first because the editor works on the entries it finds.
QCoro::Task<> OwnerReservationFlows::editInventory(QVariantMap data) const {
    if (!m_screen) co_return;
    setBusy(true);
    docs::Firestore *firestore = &m_context->firestore();
    const base::BusinessPath business = m_business;
    std::optional<QString> failure;
    bool saved = false;
    try {
        auto loading = loadReservationInventoryEntries(firestore, business, data);
        const QList<settings::ReservationInventoryEntry> entries = co_await std::move(loading);
        if (!m_screen) co_return;
        if (entries.isEmpty()) {
            tell(OwnerReservationActions::noInventoryText());
            // This exit bypasses finishEdit and so clears the busy state itself.
            setBusy(false);
            co_return;
        }
        auto editing = showReservationResourcesEditor(m_screen, entries);
        const auto edited = co_await std::move(editing);
        if (!m_screen) co_return;
        // When the editor returns nothing, `failure` stays empty and `saved` stays false, and
        // finishEdit then only clears the busy state.
        if (edited) {
            const QList<settings::ReservationInventoryEntry> chosen = *edited;
            auto action = m_actions.saveInventory(chosen);
            failure = co_await std::move(action);
            saved = !failure;
        }
    } catch (const std::exception &e) {
        // A failed load lands here as well, so it is told with editFailedPrefix just like a failed
        // save.
        failure = base::AppError::textOf(e);
    }
    if (!m_screen) co_return;
    finishEdit(failure, saved, OwnerReservationActions::inventorySavedText());
}

QCoro::Task<std::optional<booking::EquipmentPlanV2Result>> OwnerReservationFlows::previewServicesPlan(
    QVariantMap data, QList<booking::ServicePick> services) const {
    docs::Firestore *firestore = &m_context->firestore();
    auto preview = loadEditedServicesPlan(firestore, m_business, std::move(data), std::move(services));
    std::optional<booking::EquipmentPlanV2Result> plan = co_await std::move(preview);
    co_return plan;
}

// Needs a live m_screen on entry. editServices tests it right before the call, and nothing is
// awaited here until the dialog opens.
QCoro::Task<bool> OwnerReservationFlows::confirmServicesPlan(QVariantMap data,
                                                             booking::EquipmentPlanV2Result plan) const {
    // parseEquipmentPlan reads a reservation's data map, so the new plan is wrapped under the keys
    // it expects. The start comes from the reservation's present startAt.
    const QVariantMap planData{{QStringLiteral("equipmentPlanVersion"), qint64(2)},
                               {QStringLiteral("equipmentPlan"), plan.equipmentPlan}};
    const QList<EquipmentPlanViewItem> items =
        parseEquipmentPlan(planData, readStoredDateTime(data.value(QStringLiteral("startAt"))));
    auto *scroll = new QScrollArea;
    // Lets the section follow the width of the viewport, so a long plan scrolls inside the dialog.
    // setWidget below makes the scroll area the owner of the section.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setMinimumSize(420, 220);
    scroll->setWidget(new detail::ReservationEquipmentPlanSection(detail::DetailsTheme::current(), items));
    auto *frame = new platform::DialogFrame(QStringLiteral("Novi plan usluga"), scroll);
    frame->setObjectName(QStringLiteral("newServicesPlanDialog"));
    frame->addAction(QStringLiteral("cancel"), QStringLiteral("Odustani"), false);
    frame->addAction(QStringLiteral("confirm"), QStringLiteral("Potvrdi izmjenu"), true,
                     platform::DialogFrame::Look::Filled);
    const platform::ModalOptions options = platform::ModalOptions::dialog();
    auto dialog = platform::showDialogFrame(m_screen, frame, options);
    const QVariant answer = co_await std::move(dialog);
    co_return answer.typeId() == QMetaType::Bool &&answer.toBool();
}

// Opens the reserve sheet with the reservation's present services selected, then saves the chosen
// ones, after a look at the new plan if the screen wants it. The busy state is raised before the
// sheet opens and falls in finishEdit, also when the owner cancels.
QCoro::Task<> OwnerReservationFlows::editServices(QVariantMap data) const {
    if (!m_screen) co_return;
    setBusy(true);
    const bool en = m_l10n->isEnglish();
    ManualReserveSheetOptions options;
    options.servicesOnly = true;
    options.initialSelectedServices = servicePicksFromReservation(data);
    options.title = QStringLiteral("Uredi usluge");
    std::optional<QString> failure;
    bool saved = false;
    try {
        auto editing = showManualReserveSheet(m_screen, *m_context, m_business, true, options);
        const std::optional<ManualReserveDraft> draft = co_await std::move(editing);
        if (!m_screen) co_return;
        if (draft) {
            const QList<booking::ServicePick> services = draft->services;
            // Starts as true so that a screen without a preview, or a preview that yields no plan,
            // goes straight to saving. Only the dialog can turn it false, and then nothing is
            // saved or told.
            bool confirmed = true;
            if (m_rules.previewsServicesPlan) {
                auto previewing = previewServicesPlan(data, services);
                const std::optional<booking::EquipmentPlanV2Result> plan = co_await std::move(previewing);
                if (!m_screen) co_return;  // gone before the owner could see the new plan: nothing is saved
                if (plan) {
                    auto confirming = confirmServicesPlan(data, *plan);
                    confirmed = co_await std::move(confirming);
                    // A page already taken off its navigator lives on until its deletion runs: it is gone.
                    if (!m_screen || !m_screen->isVisible()) co_return;
                }
            }
            if (confirmed) {
                auto action = m_actions.updateServices(services);
                failure = co_await std::move(action);
                saved = !failure;
            }
        }
    } catch (const std::exception &e) {
        // An exception from the preview also ends here, before updateServices is reached, so the
        // services stay as they were.
        failure = base::AppError::textOf(e);
    }
    if (!m_screen) co_return;
    finishEdit(failure, saved, OwnerReservationActions::servicesSavedText(en));
}

QCoro::Task<> OwnerReservationFlows::openSale(QString reservationId, QString clientName, QString employeeId) const {
    const QString path = m_actions.reservationPath();
    // The opener takes the store from the session, does nothing without one and reports the sale.
    const QPointer<QWidget> from = m_screen;
    auto sale = magacin::openReservationSale(from, *m_context, path, reservationId, clientName, employeeId);
    co_await std::move(sale);
}

// Adds no busy state or message, because the function it awaits asks, deletes and reports by
// itself. That function also tests the pointer first, so a screen that is already gone ends it
// quietly.
QCoro::Task<> OwnerReservationFlows::removeSale() const {
    const QString path = m_actions.reservationPath();
    const QPointer<QWidget> from = m_screen;
    auto removal = deleteReservationSaleWithConfirm(from, *m_context, path);
    co_await std::move(removal);
}

// Hands over to the separate move flow, unlike moveWhole, which only changes the employee. Nothing
// is reported from here.
QCoro::Task<> OwnerReservationFlows::openMove() const {
    if (!m_screen) co_return;
    const QString businessPath = m_business.path();
    const QString docId = m_docId;
    auto moving = showReservationMoveFlow(m_screen, businessPath, docId);
    co_await std::move(moving);
}

// The page is made only once a navigator is there to take it. A missing id, screen or navigator,
// or a null page, means that nothing opens.
void OwnerReservationFlows::openClient(const std::optional<QString> &clientId) const {
    if (!clientId || !m_screen) return;
    platform::Navigator *navigator = platform::Navigator::of(m_screen);
    if (!navigator) return;
    if (QWidget *page = m_actions.makeClientPage(*clientId)) navigator->push(page);
}

}  // namespace calendar
