/*
 * Shows one reservation to its owner and turns taps on the cards into actions. Changes from the
 * slot listener and the session go through requestRebuild, which queues a single rebuild; that
 * picks a loading, error, not-found or full body from currentData and swaps it for the old one.
 * The cards call the page back through a QPointer, mostly starting a detached task. The
 * data-dependent actions read the listener's data again when they run, because it may have changed
 * since the card was built. Apart from the chat, which opens its own sheet, the tasks hand the
 * work to an OwnerReservationFlows made for this reservation.
 */
#include "features/calendar/details/reservation_details_page.h"

#include "core/app_context.h"
#include "core/auth/owner_session.h"
#include "features/calendar/chat/owner_reservation_chat_sheet.h"
#include "features/calendar/common/reservation_display_helpers.h"
#include "features/calendar/common/slot_global_listener.h"
#include "features/calendar/details/owner_reservation_actions.h"
#include "features/calendar/details/reservation_details_sections.h"
#include "l10n/app_localizations.h"
#include "platform/docs/model/resource_path.h"
#include "platform/tasks/task_failures.h"
#include "platform/ui/decorations.h"
#include "platform/ui/navigator.h"
#include "platform/ui/theme_tokens.h"
#include "shared/base/app_error.h"
#include "shared/base/value_readers.h"

#include <QtCore/QTimer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace calendar {

namespace {

// Missing and null values both become an empty string, so callers test isEmpty() to pick a
// default.
QString textOf(const QVariantMap &m, const char *key) {
    const QVariant v = m.value(QLatin1String(key));
    return base::isNone(v) ? QString() : base::textForm(v);
}

}  // namespace

// The context and listener are held without ownership and must outlive the page. rebuild() runs
// here directly, so the page has a body before it is first shown; the rebuilt() signal of that
// first run comes before any outside code can connect to it.
ReservationDetailsPage::ReservationDetailsPage(core::AppContext &context, base::BusinessPath business, QString docId,
                                               SlotGlobalListener *listener, QWidget *parent)
    : QWidget(parent),
      m_context(context),
      m_business(std::move(business)),
      m_docId(std::move(docId)),
      m_listener(listener ? listener : &context.get<SlotGlobalListener>()) {
    setObjectName(QStringLiteral("reservationDetailsPage"));
    // A QWidget subclass with the default paint event draws no style sheet background unless this
    // attribute is set.
    setAttribute(Qt::WA_StyledBackground, true);
    m_frame = new QVBoxLayout(this);
    m_frame->setContentsMargins(0, 0, 0, 0);
    m_frame->setSpacing(0);
    connect(m_listener, &platform::ChangeNotifier::changed, this, &ReservationDetailsPage::requestRebuild);
    // The session matters as well as the listener: buildReservation takes the store's feature
    // flags from it, and those decide which cards are offered.
    connect(&context.session(), &platform::ChangeNotifier::changed, this, &ReservationDetailsPage::requestRebuild);
    rebuild();
}

QString ReservationDetailsPage::reservationPath() const { return reservationActions().reservationPath(); }

// A new object is made on each call from the page's own context, business and document id, so
// nothing has to be kept in step between calls.
OwnerReservationActions ReservationDetailsPage::reservationActions() const {
    return OwnerReservationActions(m_context, m_business, m_docId);
}

std::optional<QVariantMap> ReservationDetailsPage::currentData() const {
    // An id that is not one plain path segment names no reservation of this business, and data
    // of another business's query is never acted on here.
    if (!base::BusinessPath::isValidSegment(m_business.cityCollection()) ||
        !base::BusinessPath::isValidSegment(m_business.businessId()) || !docs::ResourcePath::isSafePathSegment(m_docId))
        return std::nullopt;
    // dataById is given the document id alone. Without this check, an equal id held for another
    // business could be shown and acted on as if it belonged here.
    if (!m_listener->serves(m_business)) return std::nullopt;
    return m_listener->dataById(m_docId);
}

bool ReservationDetailsPage::english() const { return m_context.localizations()->isEnglish(); }

void ReservationDetailsPage::leavePage() {
    platform::Navigator *navigator = platform::Navigator::of(this);
    // Without a navigator, or with no page below this one to return to, the call does nothing.
    if (navigator && navigator->canPop()) navigator->maybePop();
}

// Merges notifications: if the listener and the session both report a change before control
// returns to the event loop, the first queues the rebuild and the second finds the flag set and
// returns.
void ReservationDetailsPage::requestRebuild() {
    // Never while a control of the old body is still handling its own click.
    if (m_rebuildPending) return;
    m_rebuildPending = true;
    QPointer<ReservationDetailsPage> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self) return;
        // Cleared before rebuild() and not after it, so that a change reported while the body is
        // being built queues another run and is not swallowed.
        self->m_rebuildPending = false;
        self->rebuild();
    });
}

// Replaces the whole body and updates nothing in place, so widget state such as the scroll
// position does not carry over from one build to the next.
void ReservationDetailsPage::rebuild() {
    const detail::DetailsTheme theme = detail::DetailsTheme::current();
    platform::setRole(this, QStringLiteral("detailsPage"));
    const bool en = english();
    // Read once, so that the choice of branch and the content built below rest on the same
    // snapshot.
    const std::optional<QVariantMap> data = currentData();
    QWidget *body = nullptr;
    // Data is preferred over the listener's loading and error states: a reservation that is
    // already held stays on screen while a reload runs or after one fails. Not-found is reached
    // only when there is no data, no loading and no error.
    if (!data && m_listener->loading()) {
        body = new detail::DetailsLoading(theme);
    } else if (!data && m_listener->error()) {
        body = new detail::ErrorState(theme, en ? QStringLiteral("Error") : QString::fromUtf8("Greška"),
                                      m_listener->error()->message());
    } else if (!data) {
        body = new detail::ErrorState(
            theme, en ? QStringLiteral("Reservation not found") : QStringLiteral("Rezervacija ne postoji"),
            en ? QStringLiteral("This record is no longer available.")
               : QString::fromUtf8("Ovaj zapis više nije dostupan."));
    } else {
        body = buildReservation(*data);
    }
    // The old body is taken out of the layout and hidden at once, so the two are never visible
    // together, but its deletion waits for the event loop in case events for its children are
    // still being handled.
    if (m_body) {
        m_frame->removeWidget(m_body);
        m_body->hide();
        m_body->deleteLater();
    }
    m_body = body;
    // The body was created without a parent; adding it to the layout makes the page its owner.
    m_frame->addWidget(body, 1);
    // Emitted after the swap, so a receiver finds the new widgets in place.
    emit rebuilt();
}

// Builds the full body from one snapshot and returns it without a parent, so the caller must take
// ownership. The cards appear in the order they are added to the column. Optional parts are left
// out altogether when their data is missing, and an action that is not allowed is passed on as an
// empty function.
QWidget *ReservationDetailsPage::buildReservation(const QVariantMap &data) {
    const detail::DetailsTheme theme = detail::DetailsTheme::current();
    const bool en = english();
    const core::OwnerSession &session = m_context.session();
    const std::optional<core::StoreContext> &store = session.selectedStore();
    ReservationDetailsFlags flags;
    // With no store selected, both store features count as switched off.
    flags.workAllocationEnabled = store && store->workAllocationEnabled;
    flags.segmentedServicesEnabled = store && store->segmentedServicesEnabled;
    flags.magacinEnabled = session.magacinEnabled();
    // Today's date decides doneToday, and through it whether a finished reservation can be
    // reopened. It is taken at build time, so a page left open past midnight keeps the old answer
    // until its next rebuild.
    const ReservationDetailsValues v = readReservationDetails(
        data, flags, en ? QStringLiteral("Client") : QStringLiteral("Klijent"), QDate::currentDate());
    // The callbacks below capture this guarded pointer and not `this`, because a queued call can
    // run after the page has been destroyed.
    QPointer<ReservationDetailsPage> self(this);

    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("reservationDetailsBody"));
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // Added to the outer layout and not to the scrolled column, so the bar with its back action
    // stays in place while the cards scroll.
    outer->addWidget(
        new detail::TopBar(theme, en ? QStringLiteral("Reservation") : QStringLiteral("Rezervacija"), [self] {
            if (self) self->leavePage();
        }));
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("reservationDetailsScroll"));
    // Lets the content take the width of the viewport, so the cards fit the page and long texts
    // can wrap.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("reservationDetailsContent"));
    platform::setRole(content, QStringLiteral("detailsClear"));
    auto *col = new QVBoxLayout(content);
    col->setContentsMargins(16, 8, 16, 24);
    col->setSpacing(14);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    auto styleCard = [](QFrame *card) { platform::setRole(card, QStringLiteral("detailsCard")); };

    // 1. The status buttons.
    detail::ActionsSection::Values actions;
    actions.status = v.status;
    // True only for a reservation that has status "done" and is dated today.
    actions.canReopen = v.doneToday;
    actions.startAt = v.start;
    actions.hasSale = v.sale.has_value();
    actions.english = en;
    actions.now = QDateTime::currentDateTime();
    // canSell needs both the magacin flag and an active status. When either is missing, onSell
    // stays empty.
    if (v.canSell)
        actions.onSell = [self] {
            if (self) platform::startDetached(self->openReservationSale(), QStringLiteral("Open reservation sale"));
        };
    if (v.block)
        actions.onDeleteBlock = [self] {
            if (self)
                platform::startDetached(self->deleteBlockedReservation(), QStringLiteral("Delete blocked reservation"));
        };
    actions.onStatus = [self](const QString &target) {
        // After the click has been handled: the flow outlives the button that started it.
        QTimer::singleShot(0, self, [self, target] {
            if (self) platform::startDetached(self->onStatus(target), QStringLiteral("Changing the status"));
        });
    };
    // build can return null, in which case no gap is left in the column for the status buttons.
    if (QWidget *section = detail::ActionsSection::build(theme, actions)) col->addWidget(section);

    // Captures local variables by reference, so it may only be used while this function runs. The
    // onTap it receives is moved into the card and lives on with it, which is why those callbacks
    // capture the guarded pointer by value.
    auto card = [&](const QString &name, const QString &icon, const QString &title, const QString &subtitle, int badge,
                    std::function<void()> onTap) {
        auto *c = new detail::SecondaryActionCard(theme, icon, title, subtitle, badge, std::move(onTap));
        c->setObjectName(name);
        styleCard(c);
        col->addWidget(c);
    };
    // 2. The chat, 3. the edits.
    if (v.active) {
        // Zero or a negative count shows the plain invitation. With 3 unread messages the subtitle
        // ends in "3" and the badge gets the same number.
        card(QStringLiteral("detailsChatCard"), QStringLiteral("chat_bubble_outline"),
             en ? QStringLiteral("Chat") : QStringLiteral("Prepiska"),
             v.unread < 1 ? (en ? QStringLiteral("Open communication for this reservation.")
                                : QStringLiteral("Otvori komunikaciju za ovu rezervaciju."))
                          : (en ? QStringLiteral("Unread messages: ") : QStringLiteral("Neodgovorene poruke: ")) +
                                QString::number(v.unread),
             int(v.unread), [self] {
                 if (self) platform::startDetached(self->openChat(), QStringLiteral("Open chat"));
             });
        // The queued call in this card and the ones below lets the tap finish before the task
        // starts, since the flow may lead to a rebuild that replaces the tapped card.
        if (v.workAllocationOffered())
            card(QStringLiteral("detailsWorkAllocationCard"), QStringLiteral("call_split"),
                 QStringLiteral("Podjela rada"), workAllocationSummary(data), 0, [self] {
                     if (self)
                         QTimer::singleShot(0, self, [self] {
                             if (self)
                                 platform::startDetached(self->editWorkAllocations(),
                                                         QStringLiteral("Edit work allocations"));
                         });
                 });
        // A reservation counts as segmented through its flag or through a non-empty segment plan.
        // Its services are then not edited from this card; the segment section further down has
        // the plan's own edit action.
        if (!v.segmented)
            card(QStringLiteral("detailsEditServicesCard"), QStringLiteral("content_cut"),
                 QStringLiteral("Uredi usluge"),
                 QStringLiteral("Dodaj ili zamijeni usluge i prilagodi njihovo trajanje u minutama."), 0, [self] {
                     if (self)
                         QTimer::singleShot(0, self, [self] {
                             if (self)
                                 platform::startDetached(self->openEditServicesSheet(),
                                                         QStringLiteral("Open edit services sheet"));
                         });
                 });
        card(QStringLiteral("detailsMoveCard"), QStringLiteral("open_with"), QStringLiteral("Premjesti"),
             QStringLiteral("Izaberi radnika, drugi dan ili slobodan termin."), 0, [self] {
                 if (self)
                     QTimer::singleShot(0, self, [self] {
                         if (self) platform::startDetached(self->openMoveFlow(), QStringLiteral("Open move flow"));
                     });
             });
        // Offered when at least one stored service has its inventory field set to true.
        if (v.hasDetailsServices)
            card(QStringLiteral("detailsAddDetailsCard"), QStringLiteral("inventory_2"),
                 QStringLiteral("Dodaj detalje"),
                 QString::fromUtf8("Učitaj sablon, popuni stavke i sačuvaj ih na rezervaciju."), 0, [self] {
                     if (self)
                         QTimer::singleShot(0, self, [self] {
                             if (self)
                                 platform::startDetached(self->openResourcesEditor(),
                                                         QStringLiteral("Open resources editor"));
                         });
                 });
    }

    // 4. The summary.
    detail::HeroCard::Values hero;
    hero.clientName = v.clientName;
    // Without a client id the name is shown but gets no tap action.
    if (v.clientId)
        hero.onClientTap = [self] {
            if (self) self->openClient();
        };
    hero.timeLine = reservationTimeLine(v.start, v.end);
    hero.status = v.status;
    hero.approvalLabel = pendingApprovalStatusLabel(data, true);
    // The colour is stored as a 64-bit integer holding ARGB, and the cast keeps the low 32 bits.
    // The default 0xFF9E9E9E gives alpha 255 and 158 for red, green and blue.
    hero.employeeColor = QColor::fromRgba(quint32(v.employeeColor));
    hero.employeeName = v.employeeName;
    hero.servicesText = v.servicesText;
    hero.clientPhone = v.clientPhone;
    hero.english = en;
    col->addWidget(new detail::HeroCard(theme, hero));

    // 5. The sections.
    auto section = [&](const QString &name, const QString &title, QWidget *child) {
        auto *c = new detail::SectionCard(theme, title, child);
        c->setObjectName(name);
        styleCard(c);
        col->addWidget(c);
    };
    if (!v.services.isEmpty())
        section(QStringLiteral("detailsServicesCard"), en ? QStringLiteral("Services") : QStringLiteral("Usluge"),
                new detail::ReservationServicesSection(theme, v.services));
    if (!v.equipmentPlan.isEmpty())
        section(QStringLiteral("detailsEquipmentCard"), QStringLiteral("Plan i redoslijed usluga"),
                new detail::ReservationEquipmentPlanSection(theme, v.equipmentPlan));
    // A sale stays visible after the reservation stops being active. Editing it then falls away
    // with canSell, while the delete action is passed in either case.
    if (v.sale) {
        std::function<void()> onEdit;
        if (v.canSell)
            onEdit = [self] {
                if (self) platform::startDetached(self->openReservationSale(), QStringLiteral("Open reservation sale"));
            };
        section(QStringLiteral("detailsSaleCard"), QStringLiteral("Prodaja"),
                new detail::ReservationSaleSection(theme, *v.sale, onEdit, [self] {
                    if (self)
                        QTimer::singleShot(0, self, [self] {
                            if (self)
                                platform::startDetached(self->deleteReservationSale(),
                                                        QStringLiteral("Delete reservation sale"));
                        });
                }));
    }
    if (!v.segmentPlan.isEmpty()) {
        std::function<void(const ReservationSegmentViewItem &)> onMoveSegment;
        std::function<void()> onMoveWhole;
        std::function<void()> onEditPlan;
        // When segment actions are not offered, the three functions stay empty and the plan is
        // shown for reading only.
        if (v.segmentActionsOffered()) {
            onEditPlan = [self] {
                QTimer::singleShot(0, self, [self] {
                    if (self) platform::startDetached(self->editSegmentPlan(), QStringLiteral("Edit segment plan"));
                });
            };
            onMoveSegment = [self](const ReservationSegmentViewItem &s) {
                // The segment is copied into the queued call: the reference belongs to the caller
                // and may no longer be valid when the timer fires.
                QTimer::singleShot(0, self, [self, s] {
                    if (self)
                        platform::startDetached(self->moveSegmentFromDetails(s),
                                                QStringLiteral("Move segment from details"));
                });
            };
            onMoveWhole = [self] {
                QTimer::singleShot(0, self, [self] {
                    if (self)
                        platform::startDetached(self->moveWholeReservationFromDetails(),
                                                QStringLiteral("Move whole reservation from details"));
                });
            };
        }
        section(
            QStringLiteral("detailsSegmentsCard"), QStringLiteral("Plan segmenata"),
            new detail::ReservationSegmentPlanSection(theme, v.segmentPlan, onEditPlan, onMoveSegment, onMoveWhole));
    }
    // Trimming only decides whether there is anything to show; the label itself gets the note as
    // stored, with its spaces and line breaks.
    if (!v.notes.trimmed().isEmpty()) {
        auto *notes = new QLabel(v.notes);
        notes->setObjectName(QStringLiteral("detailsNotes"));
        // QLabel guesses the format by default. With plain text forced, a note containing "<b>"
        // shows those characters and is not rendered as markup.
        notes->setTextFormat(Qt::PlainText);
        notes->setWordWrap(true);
        notes->setProperty("zdTone", QStringLiteral("sheetText"));
        platform::setRole(notes, QStringLiteral("bodyText"));
        section(QStringLiteral("detailsNotesCard"), en ? QStringLiteral("Note") : QStringLiteral("Napomena"), notes);
    }
    // Takes up the spare height, so that a short list of cards stays at the top and is not spread
    // over the page.
    col->addStretch(1);
    return page;
}

// ---- actions ----

OwnerReservationFlows ReservationDetailsPage::reservationFlows() {
    // A flow can still be running when the page is closed, so the leave callback checks this
    // pointer before it touches the page.
    const QPointer<ReservationDetailsPage> self(this);
    const bool en = english();
    OwnerReservationFlows::Screen screen;
    screen.confirmsStatusChange = true;
    screen.allocatesBeforeFinishing = true;
    screen.titlesMoveTarget = true;
    screen.previewsServicesPlan = true;
    // The page stays on its reservation while the listener holds it: one that is cancelled,
    // denied or removed is left at once.
    screen.leave = [self] {
        if (self) self->leavePage();
    };
    // Works together with the leave callback above, which goes back through leavePage and so does
    // nothing when there is no page to return to.
    screen.leavesAfterCancelOrDenial = true;
    screen.statusFailedPrefix =
        en ? QStringLiteral("Error changing status: ") : QStringLiteral("Greška pri izmjeni statusa: ");
    screen.editFailedPrefix =
        en ? QStringLiteral("Error editing reservation: ") : QString::fromUtf8("Greška pri uređivanju rezervacije: ");
    return OwnerReservationFlows(this, m_context, m_business, m_docId, std::move(screen));
}

// The target is taken by value because a coroutine keeps its parameters in its own frame, while a
// reference could dangle after the first suspension. If the reservation has gone since the click,
// nothing is started.
QCoro::Task<> ReservationDetailsPage::onStatus(QString target) {
    const std::optional<QVariantMap> data = currentData();
    if (!data) co_return;
    // The stored status is normalised before it is handed over as the starting point: " Confirmed"
    // becomes "confirmed", and a missing or empty one counts as "pending".
    const QString from =
        textOf(*data, "status").isEmpty() ? QStringLiteral("pending") : textOf(*data, "status").toLower().trimmed();
    // Held in a named local so that it lives in the coroutine frame until the awaited flow has
    // finished. The other actions follow the same pattern.
    const OwnerReservationFlows flows = reservationFlows();
    auto changing = flows.changeStatus(from, target, *data);
    co_await std::move(changing);
}

// Reads no data first: the flow is addressed by the business and document id that reservationFlows
// passes in.
QCoro::Task<> ReservationDetailsPage::deleteBlockedReservation() {
    const OwnerReservationFlows flows = reservationFlows();
    auto removing = flows.removeBlock();
    co_await std::move(removing);
}

namespace {

// Turns the stored document into the block the move flows work on. Times, client, services and
// notes come from the values already parsed in `v`; ids, employee and status are read from the raw
// data.
ReservationBlock blockOf(const QString &docId, const QVariantMap &data, const ReservationDetailsValues &v) {
    ReservationBlock b;
    const QString reservationId = textOf(data, "reservationId");
    // Documents without a reservationId of their own are identified by the document id.
    b.reservationId = reservationId.isEmpty() ? docId : reservationId;
    b.docId = docId;
    const QDateTime now = QDateTime::currentDateTime();
    // A missing start becomes the current time and a missing end becomes the start, so with
    // neither stored the block has zero length at the present moment.
    b.start = v.start.value_or(now);
    b.end = v.end ? *v.end : b.start;
    b.employeeId = textOf(data, "employeeId").trimmed();
    b.employeeName = textOf(data, "employeeName").trimmed();
    // Only integer values are taken as a colour. Text or a floating-point number gives the
    // default.
    const QVariant color = data.value(QStringLiteral("employeeColor"));
    b.employeeColor = (color.typeId() == QMetaType::LongLong || color.typeId() == QMetaType::Int)
                          ? color.toLongLong()
                          : kDefaultEmployeeColor;
    const QString status = textOf(data, "status");
    // Unlike v.status, the text keeps its stored case and spacing; only an empty one is replaced.
    b.status = status.isEmpty() ? QStringLiteral("pending") : status;
    b.clientLine = v.clientName;
    for (const ReservationServiceDetail &s : v.services) b.serviceNames.append(s.name);
    b.servicesCount = b.serviceNames.size();
    b.notes = v.notes;
    return b;
}

}  // namespace

QCoro::Task<> ReservationDetailsPage::moveWholeReservationFromDetails() {
    const std::optional<QVariantMap> data = currentData();
    if (!data) co_return;
    const OwnerReservationFlows flows = reservationFlows();
    // Empty flags are enough here: they affect the feature switches and canSell, none of which
    // blockOf reads.
    const ReservationDetailsValues v =
        readReservationDetails(*data, {}, QStringLiteral("Klijent"), QDate::currentDate());
    // The move goes from the reservation's own employee: blockOf reads it as it is stored.
    const ReservationBlock block = blockOf(m_docId, *data, v);
    // Without an employee there is nobody to move the reservation from, so the flow reports the
    // refusal and no move begins.
    if (block.employeeId.isEmpty()) {
        flows.refuseMove(base::AppError::stateError(QStringLiteral("Rezervacija nema glavnog zaposlenog.")));
        co_return;
    }
    auto moving = flows.moveWhole(block);
    co_await std::move(moving);
}

QCoro::Task<> ReservationDetailsPage::moveSegmentFromDetails(ReservationSegmentViewItem segment) {
    const std::optional<QVariantMap> data = currentData();
    if (!data) co_return;
    const OwnerReservationFlows flows = reservationFlows();
    // A passive segment is refused before any block is built; it is not moved by itself.
    if (segment.isPassive()) {
        flows.refuseMove(base::AppError::stateError(QString::fromUtf8("Pasivni segment se ne premješta zasebno.")));
        co_return;
    }
    const ReservationDetailsValues v =
        readReservationDetails(*data, {}, QStringLiteral("Klijent"), QDate::currentDate());
    // Starts from the block of the whole reservation, which supplies the ids, status, client and
    // notes, and then overwrites what belongs to the segment: its times and its employee.
    ReservationBlock block = blockOf(m_docId, *data, v);
    block.start = segment.start;
    block.end = segment.end;
    block.employeeId = segment.employeeId;
    block.employeeName = segment.employeeName;
    // The segment parser reads no colour, and the one in the block belongs to the reservation's
    // own employee, so the default is used.
    block.employeeColor = kDefaultEmployeeColor;
    // A segment without a service name keeps the service names of the whole reservation.
    if (!segment.serviceName.isEmpty()) block.serviceNames = QStringList{segment.serviceName};
    if (!segment.segmentName.isEmpty()) block.segmentName = segment.segmentName;
    block.isSegment = true;
    auto moving = flows.moveSegment(block);
    co_await std::move(moving);
}

QCoro::Task<> ReservationDetailsPage::editSegmentPlan() {
    const std::optional<QVariantMap> data = currentData();
    if (!data) co_return;
    const OwnerReservationFlows flows = reservationFlows();
    // Parsed again from the data just read, so the list and the map handed to the flow describe
    // the same state.
    const QList<ReservationSegmentViewItem> segments = parseReservationSegmentPlan(*data);
    auto editing = flows.editSegmentPlan(segments, *data);
    co_await std::move(editing);
}

// Returns false both when the reservation is no longer held and when the flow reports that nothing
// was saved.
QCoro::Task<bool> ReservationDetailsPage::editWorkAllocations() {
    const std::optional<QVariantMap> data = currentData();
    if (!data) co_return false;
    const OwnerReservationFlows flows = reservationFlows();
    auto editing = flows.editWorkAllocations(*data);
    const bool saved = co_await std::move(editing);
    co_return saved;
}

QCoro::Task<> ReservationDetailsPage::openReservationSale() {
    const std::optional<QVariantMap> data = currentData();
    if (!data) co_return;
    // Falls back to the document id in the same way as blockOf, so that a sale and a move name the
    // reservation alike.
    const QString reservationId = textOf(*data, "reservationId").isEmpty() ? m_docId : textOf(*data, "reservationId");
    const QString client = textOf(*data, "clientName");
    const QString employee = textOf(*data, "employeeId");
    const OwnerReservationFlows flows = reservationFlows();
    auto sale = flows.openSale(reservationId, client, employee);
    co_await std::move(sale);
}

// Like removing a block, this needs no reservation data, so it also runs when the listener has
// dropped the reservation.
QCoro::Task<> ReservationDetailsPage::deleteReservationSale() {
    const OwnerReservationFlows flows = reservationFlows();
    auto removal = flows.removeSale();
    co_await std::move(removal);
}

QCoro::Task<> ReservationDetailsPage::openResourcesEditor() {
    const std::optional<QVariantMap> data = currentData();
    if (!data) co_return;
    const OwnerReservationFlows flows = reservationFlows();
    auto editing = flows.editInventory(*data);
    co_await std::move(editing);
}

// Works on the data and services the caller passes, not on currentData, so a plan can be previewed
// for edits that are not stored yet.
QCoro::Task<std::optional<booking::EquipmentPlanV2Result>> ReservationDetailsPage::previewEditedServicesPlan(
    QVariantMap data, QList<booking::ServicePick> services) {
    const OwnerReservationFlows flows = reservationFlows();
    auto preview = flows.previewServicesPlan(std::move(data), std::move(services));
    std::optional<booking::EquipmentPlanV2Result> plan = co_await std::move(preview);
    co_return plan;
}

QCoro::Task<> ReservationDetailsPage::openEditServicesSheet() {
    const std::optional<QVariantMap> data = currentData();
    if (!data) co_return;
    const OwnerReservationFlows flows = reservationFlows();
    auto editing = flows.editServices(*data);
    co_await std::move(editing);
}

// Opens the chat sheet directly, without the flows. The unread count, time line and data in the
// request come from one snapshot; later changes do not alter this request.
QCoro::Task<> ReservationDetailsPage::openChat() {
    const std::optional<QVariantMap> data = currentData();
    if (!data) co_return;
    const bool en = english();
    OwnerChatSheetRequest request;
    request.reservationPath = reservationPath();
    request.ownerUnread = reservationOwnerUnread(*data);
    request.title = en ? QStringLiteral("Chat") : QStringLiteral("Prepiska");
    // Missing times are allowed: the line then shows the one that is known, or "-" when there is
    // neither.
    request.subtitle = reservationTimeLine(readStoredDateTime(data->value(QStringLiteral("startAt"))),
                                           readStoredDateTime(data->value(QStringLiteral("endAt"))));
    request.reservationData = *data;
    request.dense = false;
    auto chat = OwnerReservationChatSheet::open(m_context, this, request);
    co_await std::move(chat);
}

QCoro::Task<> ReservationDetailsPage::openMoveFlow() {
    const OwnerReservationFlows flows = reservationFlows();
    auto moving = flows.openMove();
    co_await std::move(moving);
}

// The card offers this only when a client id was present at build time, but the data is read again
// here, so the id passed on is optional and may be empty by now.
void ReservationDetailsPage::openClient() {
    const std::optional<QVariantMap> data = currentData();
    if (!data) return;
    reservationFlows().openClient(reservationClientId(*data));
}

}  // namespace calendar
