/*
 * Shows the controller's selected reservation as a scrolling column: a body of buttons and
 * details, with the chat below it. The body is thrown away and built anew on each rebuild, while
 * the chat widget is kept as long as the same reservation stays selected. Changes of session,
 * density, busy state or shown data go through requestRebuild, which joins them into one deferred
 * pass. A button starts a coroutine that reads the selection again and hands the work to an
 * OwnerReservationFlows made for that document; the flow reports back through setBusy, which swaps
 * the action buttons for a progress bar.
 */
#include "features/calendar/day/reservation_details_view.h"

#include "core/app_context.h"
#include "core/auth/owner_session.h"
#include "core/utils/person_name_script.h"
#include "features/calendar/chat/owner_reservation_chat_view.h"
#include "features/calendar/common/reservation_display_helpers.h"
#include "features/calendar/day/calendar_side_panel_rules.h"
#include "features/calendar/day/desktop_detail_blocks.h"
#include "features/calendar/details/owner_reservation_flows.h"
#include "l10n/app_localizations.h"
#include "platform/desktop/clock.h"
#include "platform/tasks/task_failures.h"
#include "platform/ui/decorations.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/icon.h"
#include "platform/ui/modal_overlay.h"
#include "platform/ui/theme_tokens.h"
#include "shared/base/business_docs.h"

#include <QtCore/QTimer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace calendar::detail {

namespace {

// With no store selected the three store switches are off, and the test on the optional must come
// first because an empty one may not be dereferenced. The other two are asked of the session
// itself.
DetailsViewSwitches switchesOf(const core::OwnerSession &session) {
    DetailsViewSwitches s;
    const std::optional<core::StoreContext> &store = session.selectedStore();
    s.segmentedServices = store && store->segmentedServicesEnabled;
    s.workAllocation = store && store->workAllocationEnabled;
    s.inventory = store && store->inventoryEnabled;
    s.inventoryFeature = session.isFeatureEnabled(QStringLiteral("inventory"));
    s.magacin = session.magacinEnabled();
    return s;
}

// One colour serves the text, the fill at alpha 0.12 and the border at 0.35. The theme's tokens
// are filled in before the numbered places, so the text from fill() must still hold %1 to %4.
QLabel *pill(const SidePanelLook &look, const QString &name, const QString &text, const QColor &color) {
    auto *l = new QLabel(text);
    l->setObjectName(name);
    // Employee names and labels come from data; as plain text, a name with angle brackets is not
    // read as markup.
    l->setTextFormat(Qt::PlainText);
    // In the caller's colour (a status's, an employee's) at the panel's density: a look of its own.
    l->setStyleSheet(
        platform::ThemeTokens::current()
            .fill(QStringLiteral(
                "QLabel{color:%1;background:%2;border:1px solid %3;border-radius:{tagRadius}px;padding:2px 9px;"
                "font-size:%4px;font-weight:700;}"))
            .arg(cssColor(color), cssColor(platform::ThemeTokens::withAlpha(color, 0.12)),
                 cssColor(platform::ThemeTokens::withAlpha(color, 0.35)))
            .arg(look.px(12)));
    return l;
}

QString timeRange(const ReservationBlock &b) { return fmtHm(b.start) + QStringLiteral(" - ") + fmtHm(b.end); }

}  // namespace

// Runs the action on the next turn of the event loop. Click handlers need this: the action may
// rebuild the body, and that must not happen while one of its buttons is still emitting its
// signal. The action is copied into the timer's closure, so it may not hold references to the
// caller's locals.
template <class F>
void ReservationDetailsView::later(F action) {
    QPointer<ReservationDetailsView> self(this);
    // With this view as the timer's context, the call is dropped if the view is destroyed first.
    QTimer::singleShot(0, this, [self, action] {
        if (self) action();
    });
}

// Builds the fixed frame once; rebuild() later replaces only what stands inside the column.
ReservationDetailsView::ReservationDetailsView(core::AppContext &context, CalendarSlotsDesktopController &controller,
                                               bool dense, QWidget *parent)
    : QWidget(parent), m_context(context), m_controller(&controller), m_business(controller.business), m_dense(dense) {
    setObjectName(QStringLiteral("reservationDetailsView"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("sideDetailsScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("sideDetailsContent"));
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(10, 6, 10, 10);
    m_column->setSpacing(10);
    // This stretch has to stay the column's last item: the body goes in at index 0 and updateChat
    // inserts just before the end. It also keeps short content at the top.
    m_column->addStretch(1);
    m_scroll->setWidget(content);
    outer->addWidget(m_scroll);
    // This asks for a rebuild and not for refresh(), because the session's switches are not part
    // of ShownInputs and a change in them would be missed.
    connect(&context.session(), &platform::ChangeNotifier::changed, this, &ReservationDetailsView::requestRebuild);
    // The first build runs at once, so the view never stands empty. Its rebuilt signal goes out
    // before a caller could have connected to it.
    rebuild();
}

bool ReservationDetailsView::english() const { return m_context.localizations()->isEnglish(); }

QString ReservationDetailsView::errorPrefix() const {
    return english() ? QStringLiteral("Error: ") : QString::fromUtf8("Greška: ");
}

void ReservationDetailsView::setDense(bool dense) {
    if (m_dense == dense) return;
    m_dense = dense;
    requestRebuild();
}

// Any number of requests made before the timer fires end in a single rebuild, so callers may ask
// freely.
void ReservationDetailsView::requestRebuild() {
    if (m_rebuildPending) return;
    m_rebuildPending = true;
    later([this] {
        // Cleared before the rebuild, so that a request made during it schedules another pass and
        // is not swallowed.
        m_rebuildPending = false;
        rebuild();
    });
}

// A snapshot of what the shown content depends on, for refresh() to compare. Whatever new input
// the body comes to depend on belongs here too, or refresh() will take a stale view for a current
// one.
ReservationDetailsView::ShownInputs ReservationDetailsView::shownInputs() const {
    ShownInputs in;
    const QDateTime now = platform::Clock::now();
    if (m_controller && m_controller->selectedReservation) {
        in.block = *m_controller->selectedReservation;
        in.raw = m_controller->reservationDataById.value(in.block->docId);
        // Kept as a flag and not as the time itself, so the snapshot changes once: for a start at
        // 10:00 it is false at 09:59 and true from 10:00 on. Storing the time would force a
        // rebuild at each refresh.
        in.started = !(now < in.block->start);
    }
    // The action buttons are worked out from the date as well, so passing midnight counts as a
    // change.
    in.today = now.date();
    const platform::ThemeTokens &t = platform::ThemeTokens::current();
    // Theme colours are written into style sheets and icons when the body is built, so a new theme
    // shows only after a rebuild.
    in.dark = t.isDark();
    in.primary = t.primary.rgba();
    return in;
}

// Cheap enough to call often: with an equal snapshot nothing is scheduled. Before the first build
// there is no snapshot to compare.
void ReservationDetailsView::refresh() {
    if (m_shown && *m_shown == shownInputs()) return;
    requestRebuild();
}

// Called by a running flow through the screen made in flowsFor(). The change is seen on the next
// turn of the event loop, when the body is rebuilt.
void ReservationDetailsView::setBusy(bool busy) {
    if (m_busy == busy) return;
    m_busy = busy;
    requestRebuild();
}

void ReservationDetailsView::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    applyChatHeight();
}

// The chat sits inside a scroll area, which would not limit its height, so it gets a share of the
// view's own. A dense view 800 high gives 624; one 300 high gives 234, raised to 320. In the
// standard layout a height of 1000 gives 620, cut to 560.
void ReservationDetailsView::applyChatHeight() {
    if (!m_chat) return;
    const double h = height();
    const int chatHeight = m_dense ? int(std::clamp(h * 0.78, 320.0, 720.0)) : int(std::clamp(h * 0.62, 280.0, 560.0));
    m_chat->setFixedHeight(chatHeight);
}

// Makes, updates or removes the one chat widget, to match what the rebuild has just shown.
void ReservationDetailsView::updateChat(const std::optional<DesktopReservationDetails> &details, bool shown) {
    if (!details || !shown) {
        if (m_chat) delete m_chat.data();
        return;
    }
    OwnerReservationChatViewSpec spec;
    spec.reservationPath = base::BusinessDocs::reservation(m_business, details->block.docId);
    spec.title = english() ? QStringLiteral("Chat") : QStringLiteral("Prepiska");
    spec.subtitle = timeRange(details->block);
    spec.ownerUnread = details->block.ownerUnreadCount;
    spec.embedded = true;
    // Deleting the widget empties the guarded pointer, so the test that follows goes on to make a
    // new view.
    spec.reservationData = details->raw;
    // Another reservation gets a view of its own: the view marks its chat read when it is made.
    if (m_chat && m_chat->spec().reservationPath != spec.reservationPath) delete m_chat.data();
    if (m_chat) {
        // The same reservation keeps its widget, so a rebuild of the body does not reset the chat.
        m_chat->updateView(spec);
    } else {
        m_chat = new OwnerReservationChatView(m_context, spec);
        m_chat->setObjectName(QStringLiteral("sideDetailsChat"));
        // After replaceBody the column holds the body and the stretch, so the count of 2 gives
        // index 1, between them.
        m_column->insertWidget(m_column->count() - 1, m_chat);
        // A chat added now has missed earlier resize events, so its height is set by hand.
        applyChatHeight();
    }
}

// The one place where content is made. The new body is completed off screen, then exchanged for
// the old one, and the chat is matched to it last.
void ReservationDetailsView::rebuild() {
    const SidePanelLook look = SidePanelLook::current(m_dense);
    const std::optional<DesktopReservationDetails> details =
        m_controller ? m_controller->selectedDetails() : std::optional<DesktopReservationDetails>();

    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("sideDetailsBody"));
    auto *col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    bool chatShown = false;
    if (!details) {
        col->addWidget(emptyNote(look));
    } else {
        const DetailsViewDerived d = deriveDetailsView(*details, switchesOf(m_context.session()), m_business);
        // The segment section gets its default, open when there is a plan, only when another
        // reservation appears. Later rebuilds of the same one keep what the user toggled.
        if (m_lastReservationDocId != details->block.docId) {
            m_lastReservationDocId = details->block.docId;
            m_segmentsExpanded = !d.plan.isEmpty();
        }
        chatShown = d.chatShown;
        col->addWidget(backToListButton(look), 0, Qt::AlignLeft);
        // While a flow is busy the action buttons are not built at all, so none of them can start
        // a second one.
        if (m_busy) col->addWidget(busyBar(), 0, Qt::AlignHCenter);
        else addActionButtons(col, look, *details, d);
        col->addWidget(detailsCard(look, *details, d));
    }
    replaceBody(body);
    setProperty("shownDocId", details ? details->block.docId : QString());
    // Recorded once the body is in place, as the state refresh() compares with.
    m_shown = shownInputs();
    // Must follow replaceBody(), because the chat's index is counted from the column with the new
    // body in it.
    updateChat(details, chatShown);
    emit rebuilt();
}

namespace {

// How each kind of action button is named and drawn, and which flow it starts; the status
// buttons (named after their action's key) and the segment plan (which takes the plan) are
// started by the view itself.
struct ActionButtonStep {
    DetailsActionButton::Kind kind;
    QLatin1String objectName;
    QLatin1String icon;
    bool filled;
    QCoro::Task<> (ReservationDetailsView::*start)();
    QLatin1String what;
};

// One row for each kind of button. The status row's object name is only a prefix, and a null start
// marks the kinds that addActionButtons launches itself because their coroutines take an argument.
const ActionButtonStep kActionButtonSteps[] = {
    {DetailsActionButton::Kind::status, QLatin1String("sideAction_"), QLatin1String(), false, nullptr,
     QLatin1String("A reservation action")},
    {DetailsActionButton::Kind::sale, QLatin1String("sideActionSale"), QLatin1String("point_of_sale"), false,
     &ReservationDetailsView::openReservationSale, QLatin1String("Open reservation sale")},
    {DetailsActionButton::Kind::workAllocation, QLatin1String("sideActionWorkAllocation"), QLatin1String("call_split"),
     false, &ReservationDetailsView::editWorkAllocations, QLatin1String("Edit work allocations")},
    {DetailsActionButton::Kind::editServices, QLatin1String("sideActionEditServices"), QLatin1String("content_cut"),
     false, &ReservationDetailsView::openEditServicesSheet, QLatin1String("Open edit services sheet")},
    {DetailsActionButton::Kind::segmentPlan, QLatin1String("sideActionSegmentPlan"), QLatin1String("timeline"), true,
     nullptr, QLatin1String("Show segment actions dialog")},
    {DetailsActionButton::Kind::move, QLatin1String("sideActionMove"), QLatin1String("open_with"), false,
     &ReservationDetailsView::openMoveFlow, QLatin1String("Open move flow")},
    {DetailsActionButton::Kind::addDetails, QLatin1String("sideActionAddDetails"), QLatin1String("inventory_2"), false,
     &ReservationDetailsView::openResourcesEditor, QLatin1String("Open resources editor")},
};

const ActionButtonStep &actionButtonStep(DetailsActionButton::Kind kind) {
    for (const ActionButtonStep &step : kActionButtonSteps)
        if (step.kind == kind) return step;
    // Reaching this is undefined behaviour, so a new kind needs its row in the table before a
    // button of that kind is made.
    Q_UNREACHABLE();
}

}  // namespace

// The closure holds a bare pointer to the view. Its users therefore run it through later(), which
// checks that the view still exists. The text is copied, as it must last until the click.
std::function<void()> ReservationDetailsView::starter(QCoro::Task<> (ReservationDetailsView::*start)(),
                                                      const QString &what) {
    return [this, start, what] { platform::startDetached((this->*start)(), what); };
}

QWidget *ReservationDetailsView::emptyNote(const SidePanelLook &look) const {
    QLabel *empty = panelLabel(
        look, english() ? QStringLiteral("No reservation selected.") : QStringLiteral("Nema odabrane rezervacije."),
        platform::ThemeTokens::current().fontPixelSize, 500, "mutedText", QStringLiteral("sideDetailsEmpty"));
    empty->setAlignment(Qt::AlignCenter);
    return empty;
}

QWidget *ReservationDetailsView::backToListButton(const SidePanelLook &look) {
    auto *back = new QPushButton(platform::materialIcon(QStringLiteral("arrow_back"), look.primary),
                                 english() ? QStringLiteral("Back to list") : QStringLiteral("Nazad na listu"));
    back->setObjectName(QStringLiteral("sideBackToList"));
    back->setCursor(Qt::PointingHandCursor);
    setPanelRole(back, look, QStringLiteral("sideBackToList"));
    // Two lives are guarded here: later() drops the call when the view is gone, and this pointer
    // covers a controller that went first.
    QPointer<CalendarSlotsDesktopController> controller = m_controller;
    connect(back, &QPushButton::clicked, this, [this, controller] {
        later([controller] {
            if (controller) controller->backToList();
        });
    });
    return back;
}

QWidget *ReservationDetailsView::busyBar() {
    auto *progress = new QProgressBar;
    progress->setObjectName(QStringLiteral("sideDetailsBusy"));
    // An equal minimum and maximum of 0 makes Qt draw a moving bar without a percentage, as the
    // length of the work is unknown.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedSize(120, 6);
    return progress;
}

// Turns the derived list of actions into buttons, in the order given. Each click is deferred, then
// starts its coroutine detached under the name in the step's row.
void ReservationDetailsView::addActionButtons(QVBoxLayout *col, const SidePanelLook &look,
                                              const DesktopReservationDetails &details, const DetailsViewDerived &d) {
    // Read once, so that all the buttons are judged against the same moment.
    const QDateTime now = platform::Clock::now();
    const QList<DetailsActionButton> buttons = actionButtons(*m_context.localizations(), details, d, now, now.date());
    for (int i = 0; i < buttons.size(); ++i) {
        const DetailsActionButton &b = buttons[i];
        // The gap parts groups from each other, so the first button never gets one above it.
        if (i > 0 && b.groupStart) col->addSpacing(8);
        const ActionButtonStep &step = actionButtonStep(b.kind);
        QString name = step.objectName;
        std::function<void()> run;
        if (b.kind == DetailsActionButton::Kind::status) {
            // The key makes the name unique: "__delete_block__" would give
            // "sideAction___delete_block__".
            name += b.key;
            // Copied because b refers into a list that is gone by the time of the click.
            const QString key = b.key;
            const QString what = step.what;
            run = [this, key, what] { platform::startDetached(act(key), what); };
        } else if (b.kind == DetailsActionButton::Kind::segmentPlan) {
            // The closure keeps its own copy of the plan, since d ends with the rebuild. The
            // dialog thus shows the plan as it was when the button was made.
            const QList<ReservationSegmentViewItem> plan = d.plan;
            const QString what = step.what;
            run = [this, plan, what] { platform::startDetached(showSegmentActionsDialog(plan), what); };
        } else {
            // Only kinds with a start in the table may come here; the two without one are caught
            // by the branches above.
            run = starter(step.start, step.what);
        }
        QPushButton *button = panelButton(look, name, step.icon, b.label, step.filled);
        button->setEnabled(b.enabled);
        // Deferred because the flow can set the view busy, which replaces the body that owns this
        // button.
        connect(button, &QPushButton::clicked, this, [this, run] { later(run); });
        col->addWidget(button);
    }
}

QFrame *ReservationDetailsView::detailsCard(const SidePanelLook &look, const DesktopReservationDetails &details,
                                            const DetailsViewDerived &d) {
    const bool en = english();
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("sideDetailsCard"));
    platform::setRole(card, QStringLiteral("sidePanelFrame"));
    auto *cv = new QVBoxLayout(card);
    cv->setContentsMargins(10, 10, 10, 10);
    cv->setSpacing(8);
    addClientTitle(cv, look, details);
    cv->addWidget(statusPills(look, details));
    auto addRow = [&](const QString &name, const QString &label, const QString &value) {
        // detailsRow may return null, and then the row is simply left out.
        if (QWidget *row = detailsRow(look, name, label, value)) cv->addWidget(row);
    };
    addRow(QStringLiteral("sideRowPhone"), en ? QStringLiteral("Phone") : QStringLiteral("Telefon"),
           details.clientPhone());
    addRow(QStringLiteral("sideRowDate"), en ? QStringLiteral("Date") : QStringLiteral("Datum"),
           details.block.start.toString(QStringLiteral("dd.MM.yyyy")));
    const QList<ReservationServiceDetail> services = details.serviceDetails();
    // Services appear in one of two forms: this block when there are details for them, or else the
    // plain row of names further down, never both.
    if (!services.isEmpty()) cv->addWidget(new DesktopServiceDetailsBlock(look, services, en));
    // This test is what allows saleBlock() to dereference the summary.
    if (d.summary) cv->addWidget(saleBlock(look, d));
    if (d.segmentSectionShown()) addSegmentSection(cv, look, d);
    if (services.isEmpty())
        addRow(QStringLiteral("sideRowServices"), en ? QStringLiteral("Services") : QStringLiteral("Usluge"),
               details.services().join(QStringLiteral(", ")));
    addRow(QStringLiteral("sideRowNote"), en ? QStringLiteral("Note") : QStringLiteral("Napomena"), details.notes());
    return card;
}

void ReservationDetailsView::addClientTitle(QVBoxLayout *cv, const SidePanelLook &look,
                                            const DesktopReservationDetails &details) {
    const ReservationBlock &block = details.block;
    // Only a client with a page of this business is a link to it.
    if (!clientPageId(details)) {
        cv->addWidget(panelLabel(look, block.clientLine, platform::ThemeTokens::current().headlinePixelSize, 900,
                                 "onSurface", QStringLiteral("sideDetailsClient")));
        return;
    }
    auto *title = new QPushButton(block.clientLine);
    title->setObjectName(QStringLiteral("sideDetailsClient"));
    title->setCursor(Qt::PointingHandCursor);
    title->setAccessibleName(block.clientLine);
    setPanelRole(title, look, QStringLiteral("sideDetailsClient"));
    // Deferred for the same reason as the action buttons; openClientDetails then reads the
    // selection afresh.
    connect(title, &QPushButton::clicked, this, [this] { later([this] { openClientDetails(); }); });
    cv->addWidget(title, 0, Qt::AlignLeft);
}

QWidget *ReservationDetailsView::statusPills(const SidePanelLook &look,
                                             const DesktopReservationDetails &details) const {
    const ReservationBlock &block = details.block;
    const l10n::AppLocalizations &l10n = *m_context.localizations();
    // A pending approval found in the raw data takes the place of the status text, while the
    // pill's colour still follows the block's status.
    const QString statusText = pendingApprovalStatusLabel(details.raw).value_or(statusLabel(l10n, block.status));
    const QString tag = l10n.locale().bcp47Name();
    return new WrapRow(
        {pill(look, QStringLiteral("sidePillStatus"), statusText, statusColor(block.status)),
         pill(look, QStringLiteral("sidePillEmployee"), core::formatPersonNameForLocaleTag(block.employeeName, tag),
              QColor::fromRgba(quint32(block.employeeColor))),
         pill(look, QStringLiteral("sidePillTime"), timeRange(block), look.primary)});
}

// Needs d.summary to be set, because it is dereferenced without a test. Both callbacks are
// deferred, so a click in the block has ended before its flow starts.
QWidget *ReservationDetailsView::saleBlock(const SidePanelLook &look, const DetailsViewDerived &d) {
    const std::function<void()> openSale =
        starter(&ReservationDetailsView::openReservationSale, QStringLiteral("Open reservation sale"));
    const std::function<void()> deleteSale =
        starter(&ReservationDetailsView::deleteReservationSale, QStringLiteral("Delete reservation sale"));
    // Stays an empty function when no sale is allowed; the block is also told so through its flag.
    std::function<void()> addMore;
    if (d.saleAllowed) addMore = [this, openSale] { later(openSale); };
    return new DesktopSaleBlock(look, *d.summary, d.saleAllowed, addMore, [this, deleteSale] { later(deleteSale); });
}

// Adds the header and, when open, the list of segments under it. The open state lives in
// m_segmentsExpanded and not in the widgets, which do not outlast a rebuild.
void ReservationDetailsView::addSegmentSection(QVBoxLayout *cv, const SidePanelLook &look,
                                               const DetailsViewDerived &d) {
    auto *header = new QPushButton(
        platform::materialIcon(m_segmentsExpanded ? QStringLiteral("expand_less") : QStringLiteral("expand_more"),
                               look.text),
        QStringLiteral("Segmenti"));
    header->setObjectName(QStringLiteral("sideSegmentsHeader"));
    // Qt places a button's icon at the leading side, so right to left puts the arrow after the
    // text.
    header->setLayoutDirection(Qt::RightToLeft);
    setPanelRole(header, look, QStringLiteral("sideSegmentsHeader"));
    // Only the flag changes here; the rebuild it asks for redraws the arrow and adds or drops the
    // block.
    connect(header, &QPushButton::clicked, this, [this] {
        m_segmentsExpanded = !m_segmentsExpanded;
        requestRebuild();
    });
    cv->addWidget(header);
    if (!m_segmentsExpanded) return;
    // These stay empty unless segment actions are given, and the block receives them either way.
    std::function<void()> onEdit, onWhole;
    std::function<void(const ReservationSegmentViewItem &)> onMove;
    if (d.segmentActionsGiven()) {
        const QList<ReservationSegmentViewItem> plan = d.plan;
        onEdit = [this, plan] {
            later(
                [this, plan] { platform::startDetached(editSegmentPlan(plan), QStringLiteral("Edit segment plan")); });
        };
        onMove = [this](const ReservationSegmentViewItem &s) {
            // The segment comes in by reference but is needed on a later turn, so the inner
            // closure takes a copy.
            later([this, s] {
                platform::startDetached(moveSegmentFromDetails(s), QStringLiteral("Move segment from details"));
            });
        };
        const std::function<void()> whole = starter(&ReservationDetailsView::moveWholeReservationFromDetails,
                                                    QStringLiteral("Move whole reservation from details"));
        onWhole = [this, whole] { later(whole); };
    }
    cv->addWidget(new DesktopSegmentDetailsBlock(look, d.plan, onEdit, onMove, onWhole));
}

// Swaps the bodies within one call. The old one is taken out of the layout first, so both never
// share the column.
void ReservationDetailsView::replaceBody(QWidget *body) {
    if (m_body) {
        m_column->removeWidget(m_body);
        // deleteLater() acts only back in the event loop; until then the old body would still be
        // painted over the new one.
        m_body->hide();
        m_body->deleteLater();
    }
    m_body = body;
    m_column->insertWidget(0, body);
}

// ---- actions ----

OwnerReservationFlows ReservationDetailsView::flowsFor(const QString &docId) {
    // The flow can still be running when the view or the controller is gone, so its callbacks hold
    // guarded pointers and do nothing, or give an empty list, in that case.
    const QPointer<ReservationDetailsView> self(this);
    const QPointer<CalendarSlotsDesktopController> controller = m_controller;
    OwnerReservationFlows::Screen screen;
    screen.setBusy = [self](bool busy) {
        if (self) self->setBusy(busy);
    };
    // Read when the flow asks, so it gets the employees of that moment and not those of the flow's
    // start.
    screen.employees = [controller] { return controller ? controller->employees : QList<EmployeeMini>(); };
    screen.tellsAfterClosing = true;
    // A removed block goes back to the list at once; a cancelled or denied reservation leaves
    // the live data, which closes the view by itself.
    screen.leave = [controller] {
        if (controller) controller->backToList();
    };
    screen.statusFailedPrefix = errorPrefix();
    screen.editFailedPrefix = errorPrefix();
    return OwnerReservationFlows(this, m_context, m_business, docId, std::move(screen));
}

// The key is taken by value because a coroutine outlives its caller's expression, and a reference
// could dangle after the first wait. Like the other actions, this reads the selection when it runs
// and ends quietly when there is none.
QCoro::Task<> ReservationDetailsView::act(QString key) {
    if (!m_controller) co_return;
    const std::optional<DesktopReservationDetails> details = m_controller->selectedDetails();
    if (!details) co_return;
    // The flows object is a local of the coroutine, so it lives until the awaited task has
    // finished. Awaiting here is what keeps it alive.
    const OwnerReservationFlows flows = flowsFor(details->block.docId);
    // This key stands for removing a block and is not a status, so it must be caught before the
    // status change.
    if (key == QLatin1String("__delete_block__")) {
        auto removing = flows.removeBlock();
        co_await std::move(removing);
        co_return;
    }
    // The current status is normalised for the flow, while the key is passed on as it came.
    const QString status = details->status().trimmed().toLower();
    auto changing = flows.changeStatus(status, key, details->raw);
    co_await std::move(changing);
}

QCoro::Task<> ReservationDetailsView::openMoveFlow() {
    if (!m_controller) co_return;
    const std::optional<DesktopReservationDetails> details = m_controller->selectedDetails();
    if (!details) co_return;
    const OwnerReservationFlows flows = flowsFor(details->block.docId);
    auto moving = flows.openMove();
    co_await std::move(moving);
}

// Asks which segment action is wanted and starts it only after the dialog has closed. The buttons
// in the block merely close the overlay with a text answer, which is decoded below, so a second
// dialog never opens on top of this one.
QCoro::Task<> ReservationDetailsView::showSegmentActionsDialog(QList<ReservationSegmentViewItem> segments) {
    QPointer<ReservationDetailsView> self(this);
    const SidePanelLook look = SidePanelLook::current(m_dense);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("segmentActionsScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFixedWidth(560);
    scroll->setMinimumHeight(240);
    scroll->setMaximumHeight(440);
    // The scroll area lies inside the overlay, so passing it is enough for closeOverlayOf to find
    // which one to close.
    QWidget *holder = scroll;
    auto *block = new DesktopSegmentDetailsBlock(
        look, segments, [holder] { platform::ModalOverlay::closeOverlayOf(holder, QStringLiteral("edit")); },
        [holder](const ReservationSegmentViewItem &s) {
            // The index travels in the answer: segment 2 closes with "segment:2".
            platform::ModalOverlay::closeOverlayOf(holder, QStringLiteral("segment:") + QString::number(s.index));
        },
        [holder] { platform::ModalOverlay::closeOverlayOf(holder, QStringLiteral("whole")); });
    scroll->setWidget(block);
    auto *frame = new platform::DialogFrame(QStringLiteral("Uredi / premjesti segmente"), scroll);
    frame->setObjectName(QStringLiteral("segmentActionsDialog"));
    // The empty answer turns into an empty string, which matches none of the branches below, so
    // closing does nothing.
    frame->addAction(QStringLiteral("close"), QStringLiteral("Zatvori"), QVariant());
    platform::ModalOptions options = platform::ModalOptions::dialog();
    options.maxWidth = 560 + 2 * 24 + 8;  // the block's 560 inside the dialog's padding
    auto dialog = platform::showDialogFrame(this, frame, options);
    const QVariant answer = co_await std::move(dialog);
    // The view may have been destroyed while the dialog was open. No member may be touched before
    // this test.
    if (!self) co_return;
    const QString chosen = answer.toString();
    if (chosen == QLatin1String("edit")) {
        auto editing = editSegmentPlan(segments);
        co_await std::move(editing);
    } else if (chosen == QLatin1String("whole")) {
        auto moving = moveWholeReservationFromDetails();
        co_await std::move(moving);
    } else if (chosen.startsWith(QLatin1String("segment:"))) {
        // Skips the 8 characters of "segment:", so "segment:2" yields 2.
        const int index = chosen.mid(8).toInt();
        for (const ReservationSegmentViewItem &s : segments) {
            // Matched on the segment's own index, which need not be its position in the list.
            if (s.index != index) continue;
            auto moving = moveSegmentFromDetails(s);
            co_await std::move(moving);
            break;
        }
    }
}

QCoro::Task<> ReservationDetailsView::moveWholeReservationFromDetails() {
    if (!m_controller) co_return;
    const std::optional<DesktopReservationDetails> details = m_controller->selectedDetails();
    if (!details) co_return;
    const OwnerReservationFlows flows = flowsFor(details->block.docId);
    // A copy of its own, taken before the wait, so the flow works on the reservation as it was
    // when the action began.
    const ReservationBlock block = details->block;
    auto moving = flows.moveWhole(block);
    co_await std::move(moving);
}

QCoro::Task<> ReservationDetailsView::moveSegmentFromDetails(ReservationSegmentViewItem segment) {
    if (!m_controller) co_return;
    const std::optional<DesktopReservationDetails> details = m_controller->selectedDetails();
    if (!details) co_return;
    const OwnerReservationFlows flows = flowsFor(details->block.docId);
    // The flow moves a block, so the segment is first put into that form together with the details
    // of its reservation.
    const ReservationBlock block = segmentMoveBlock(*details, segment);
    auto moving = flows.moveSegment(block);
    co_await std::move(moving);
}

QCoro::Task<> ReservationDetailsView::editSegmentPlan(QList<ReservationSegmentViewItem> segments) {
    // An empty plan leaves nothing to edit, so no flow is made for it.
    if (!m_controller || segments.isEmpty()) co_return;
    const std::optional<DesktopReservationDetails> details = m_controller->selectedDetails();
    if (!details) co_return;
    const OwnerReservationFlows flows = flowsFor(details->block.docId);
    auto editing = flows.editSegmentPlan(segments, details->raw);
    co_await std::move(editing);
}

QCoro::Task<> ReservationDetailsView::editWorkAllocations() {
    if (!m_controller) co_return;
    const std::optional<DesktopReservationDetails> details = m_controller->selectedDetails();
    if (!details) co_return;
    const OwnerReservationFlows flows = flowsFor(details->block.docId);
    // The reservation's own employee is passed beside the raw data, so the flow need not look it
    // up.
    auto editing = flows.editWorkAllocations(details->raw, details->block.employeeId);
    co_await std::move(editing);
}

QCoro::Task<> ReservationDetailsView::openResourcesEditor() {
    if (!m_controller) co_return;
    const std::optional<DesktopReservationDetails> details = m_controller->selectedDetails();
    if (!details) co_return;
    const OwnerReservationFlows flows = flowsFor(details->block.docId);
    auto editing = flows.editInventory(details->raw);
    co_await std::move(editing);
}

QCoro::Task<> ReservationDetailsView::openReservationSale() {
    if (!m_controller) co_return;
    const std::optional<DesktopReservationDetails> details = m_controller->selectedDetails();
    if (!details) co_return;
    // Refers into details, which lives in the coroutine's frame, so it stays valid across the
    // wait.
    const ReservationBlock &b = details->block;
    const OwnerReservationFlows flows = flowsFor(b.docId);
    auto sale = flows.openSale(b.reservationId, b.clientLine, b.employeeId);
    co_await std::move(sale);
}

QCoro::Task<> ReservationDetailsView::deleteReservationSale() {
    if (!m_controller) co_return;
    const std::optional<DesktopReservationDetails> details = m_controller->selectedDetails();
    if (!details) co_return;
    const OwnerReservationFlows flows = flowsFor(details->block.docId);
    auto removal = flows.removeSale();
    co_await std::move(removal);
}

void ReservationDetailsView::openClientDetails() {
    if (!m_controller) return;
    // Looked up again because the click was deferred, and the selection may have changed or gone
    // since.
    const std::optional<DesktopReservationDetails> details = m_controller->selectedDetails();
    if (!details) return;
    // The flows object here is a temporary that ends with this statement, unlike in the
    // coroutines, where it is kept for the wait.
    flowsFor(details->block.docId).openClient(clientPageId(*details));
}

QCoro::Task<> ReservationDetailsView::openEditServicesSheet() {
    if (!m_controller) co_return;
    const std::optional<DesktopReservationDetails> details = m_controller->selectedDetails();
    if (!details) co_return;
    const OwnerReservationFlows flows = flowsFor(details->block.docId);
    auto editing = flows.editServices(details->raw);
    co_await std::move(editing);
}

}  // namespace calendar::detail
