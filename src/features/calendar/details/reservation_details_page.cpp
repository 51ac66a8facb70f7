#include "features/calendar/details/reservation_details_page.h"

#include "core/app_context.h"
#include "core/auth/owner_session.h"
#include "features/calendar/chat/owner_chat_client_page.h"
#include "features/calendar/chat/owner_reservation_chat_sheet.h"
#include "features/calendar/common/owner_cancel_reason_picker.h"
#include "features/calendar/common/owner_reservation_server_mutations.h"
#include "features/calendar/common/owner_reservations_repo.h"
#include "features/calendar/common/reservation_display_helpers.h"
#include "features/calendar/common/slot_global_listener.h"
#include "features/calendar/details/owner_reservation_actions.h"
#include "features/calendar/details/reservation_action_dialogs.h"
#include "features/calendar/details/reservation_details_sections.h"
#include "features/calendar/details/reservation_resources_editor.h"
#include "features/calendar/details/segmented_plan_editor_dialog.h"
#include "features/calendar/details/work_allocation_sheet.h"
#include "features/calendar/manual/manual_reserve_sheet.h"
#include "features/calendar/move/reservation_move_flow.h"
#include "features/magacin/magacin_repository.h"
#include "features/magacin/reservation_sale_sheet.h"
#include "l10n/app_localizations.h"
#include "platform/docs/firestore.h"
#include "platform/docs/model/docs_error.h"
#include "platform/docs/model/resource_path.h"
#include "platform/tasks/task_failures.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/modal_overlay.h"
#include "platform/ui/navigator.h"
#include "platform/ui/snackbar.h"
#include "platform/ui/theme_tokens.h"
#include "shared/base/app_error.h"
#include "shared/base/business_docs.h"
#include "shared/base/canonical_business_doc.h"
#include "shared/base/value_readers.h"
#include "shared/booking/edited_services_plan.h"

#include <QCoro/QCoroTimer>
#include <QtCore/QTimer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <chrono>

namespace calendar {

namespace {

QString textOf(const QVariantMap &m, const char *key) {
    const QVariant v = m.value(QLatin1String(key));
    return base::isNone(v) ? QString() : base::textForm(v);
}

QString css(const QColor &c) { return c.name(QColor::HexArgb); }

}  // namespace

ReservationDetailsPage::ReservationDetailsPage(core::AppContext &context, base::BusinessPath business, QString docId,
                                               SlotGlobalListener *listener, QWidget *parent)
    : QWidget(parent),
      m_context(context),
      m_business(std::move(business)),
      m_docId(std::move(docId)),
      m_listener(listener ? listener : &context.get<SlotGlobalListener>()) {
    setObjectName(QStringLiteral("reservationDetailsPage"));
    setAttribute(Qt::WA_StyledBackground, true);
    m_frame = new QVBoxLayout(this);
    m_frame->setContentsMargins(0, 0, 0, 0);
    m_frame->setSpacing(0);
    connect(m_listener, &platform::ChangeNotifier::changed, this, &ReservationDetailsPage::requestRebuild);
    connect(&context.session(), &platform::ChangeNotifier::changed, this, &ReservationDetailsPage::requestRebuild);
    rebuild();
}

QString ReservationDetailsPage::reservationPath() const { return reservationActions().reservationPath(); }

OwnerReservationActions ReservationDetailsPage::reservationActions() const {
    return OwnerReservationActions(m_context, m_business, m_docId);
}

std::optional<QVariantMap> ReservationDetailsPage::currentData() const {
    // An id that is not one plain path segment names no reservation of this business, and data
    // of another business's query is never acted on here.
    if (!base::BusinessPath::isValidSegment(m_business.cityCollection()) ||
        !base::BusinessPath::isValidSegment(m_business.businessId()) || !docs::ResourcePath::isSafePathSegment(m_docId))
        return std::nullopt;
    if (m_listener->cityCollection() != m_business.cityCollection() ||
        m_listener->businessId() != m_business.businessId())
        return std::nullopt;
    return m_listener->dataById(m_docId);
}

bool ReservationDetailsPage::english() const { return m_context.localizations()->isEnglish(); }

QString ReservationDetailsPage::errorPrefix(const QString &bs, const QString &en) const { return english() ? en : bs; }

void ReservationDetailsPage::showSnack(const QString &text) { platform::Snackbar::show(this, text); }

void ReservationDetailsPage::leavePage() {
    platform::Navigator *navigator = platform::Navigator::of(this);
    if (navigator && navigator->canPop()) navigator->maybePop();
}

void ReservationDetailsPage::requestRebuild() {
    // Never while a control of the old body is still handling its own click.
    if (m_rebuildPending) return;
    m_rebuildPending = true;
    QPointer<ReservationDetailsPage> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self) return;
        self->m_rebuildPending = false;
        self->rebuild();
    });
}

void ReservationDetailsPage::rebuild() {
    const detail::DetailsTheme theme = detail::DetailsTheme::current();
    setStyleSheet(
        QStringLiteral(
            "QWidget#reservationDetailsPage{background:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 %1,stop:1 %2);}")
            .arg(css(theme.backgroundTop), css(theme.background)));
    const bool en = english();
    const std::optional<QVariantMap> data = currentData();
    QWidget *body = nullptr;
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
    if (m_body) {
        m_frame->removeWidget(m_body);
        m_body->hide();
        m_body->deleteLater();
    }
    m_body = body;
    m_frame->addWidget(body, 1);
    emit rebuilt();
}

QWidget *ReservationDetailsPage::buildReservation(const QVariantMap &data) {
    const detail::DetailsTheme theme = detail::DetailsTheme::current();
    const bool en = english();
    const core::OwnerSession &session = m_context.session();
    const std::optional<core::StoreContext> &store = session.selectedStore();
    ReservationDetailsFlags flags;
    flags.workAllocationEnabled = store && store->workAllocationEnabled;
    flags.segmentedServicesEnabled = store && store->segmentedServicesEnabled;
    flags.magacinEnabled = session.magacinEnabled();
    const ReservationDetailsValues v = readReservationDetails(
        data, flags, en ? QStringLiteral("Client") : QStringLiteral("Klijent"), QDate::currentDate());
    QPointer<ReservationDetailsPage> self(this);

    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("reservationDetailsBody"));
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(
        new detail::TopBar(theme, en ? QStringLiteral("Reservation") : QStringLiteral("Rezervacija"), [self] {
            if (self) self->leavePage();
        }));
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("reservationDetailsScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("reservationDetailsContent"));
    content->setStyleSheet(QStringLiteral("QWidget#reservationDetailsContent{background:transparent;}"));
    auto *col = new QVBoxLayout(content);
    col->setContentsMargins(16, 8, 16, 24);
    col->setSpacing(14);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    auto styleCard = [&](QFrame *card) {
        card->setStyleSheet(
            card->styleSheet() +
            platform::ThemeTokens::current()
                .fill(QStringLiteral("QFrame#%1{background:%2;border:1px solid %3;border-radius:{cardRadius}px;}"))
                .arg(card->objectName(), css(theme.card), css(theme.border)));
    };

    // 1. The status buttons.
    detail::ActionsSection::Values actions;
    actions.status = v.status;
    actions.canReopen = v.doneToday;
    actions.startAt = v.start;
    actions.hasSale = v.sale.has_value();
    actions.english = en;
    actions.now = QDateTime::currentDateTime();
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
    if (QWidget *section = detail::ActionsSection::build(theme, actions)) col->addWidget(section);

    auto card = [&](const QString &name, const QString &icon, const QString &title, const QString &subtitle, int badge,
                    std::function<void()> onTap) {
        auto *c = new detail::SecondaryActionCard(theme, icon, title, subtitle, badge, std::move(onTap));
        c->setObjectName(name);
        styleCard(c);
        col->addWidget(c);
    };
    // 2. The chat, 3. the edits.
    if (v.active) {
        card(QStringLiteral("detailsChatCard"), QStringLiteral("chat_bubble_outline"),
             en ? QStringLiteral("Chat") : QStringLiteral("Prepiska"),
             v.unread < 1 ? (en ? QStringLiteral("Open communication for this reservation.")
                                : QStringLiteral("Otvori komunikaciju za ovu rezervaciju."))
                          : (en ? QStringLiteral("Unread messages: ") : QStringLiteral("Neodgovorene poruke: ")) +
                                QString::number(v.unread),
             int(v.unread), [self] {
                 if (self) platform::startDetached(self->openChat(), QStringLiteral("Open chat"));
             });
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
    if (v.clientId)
        hero.onClientTap = [self] {
            if (self) self->openClient();
        };
    hero.timeLine = reservationTimeLine(v.start, v.end);
    hero.status = v.status;
    hero.approvalLabel = pendingApprovalStatusLabel(data, true);
    hero.statusColor = statusColor(v.status);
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
        if (v.segmentActionsOffered()) {
            onEditPlan = [self] {
                QTimer::singleShot(0, self, [self] {
                    if (self) platform::startDetached(self->editSegmentPlan(), QStringLiteral("Edit segment plan"));
                });
            };
            onMoveSegment = [self](const ReservationSegmentViewItem &s) {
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
    if (!v.notes.trimmed().isEmpty()) {
        auto *notes = new QLabel(v.notes);
        notes->setObjectName(QStringLiteral("detailsNotes"));
        notes->setTextFormat(Qt::PlainText);
        notes->setWordWrap(true);
        notes->setStyleSheet(platform::ThemeTokens::current()
                                 .fill(QStringLiteral("color:%1;font-size:{fontPixelSize}px;background:transparent;"))
                                 .arg(css(theme.textPrimary)));
        section(QStringLiteral("detailsNotesCard"), en ? QStringLiteral("Note") : QStringLiteral("Napomena"), notes);
    }
    col->addStretch(1);
    return page;
}

// ---- actions ----

QCoro::Task<> ReservationDetailsPage::onStatus(QString target) {
    const std::optional<QVariantMap> data = currentData();
    if (!data) co_return;
    const QString from =
        textOf(*data, "status").isEmpty() ? QStringLiteral("pending") : textOf(*data, "status").toLower().trimmed();
    QPointer<ReservationDetailsPage> self(this);
    const bool confirmed = co_await confirmStatusChange(from, target);
    if (!self || !confirmed) co_return;
    const std::optional<core::StoreContext> &store = m_context.session().selectedStore();
    ReservationDetailsFlags flags;
    flags.workAllocationEnabled = store && store->workAllocationEnabled;
    const ReservationDetailsValues values = readReservationDetails(*data, flags, QString(), QDate::currentDate());
    if (target == QLatin1String("done") && values.workAllocationOffered()) {
        // The parts are settled before the reservation counts as finished.
        const bool saved = co_await editWorkAllocations();
        if (!self || !saved) co_return;
    }
    const std::chrono::milliseconds pause(10);
    co_await QCoro::sleepFor(pause);
    if (!self) co_return;
    co_await self->setStatus(from, target);
}

QCoro::Task<bool> ReservationDetailsPage::confirmStatusChange(QString from, QString to) {
    const bool en = english();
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
    yes->setStyleSheet(platform::ThemeTokens::current().fill(QStringLiteral(
        "QPushButton{background:{primary};color:{onAccent};border:none;border-radius:{pillButtonRadius}px;"
        "padding:8px 20px;font-weight:700;}")));
    const platform::ModalOptions options = platform::ModalOptions::dialog();
    const QVariant answer = co_await platform::showDialogFrame(this, frame, options);
    co_return answer.typeId() == QMetaType::Bool &&answer.toBool();
}

QCoro::Task<> ReservationDetailsPage::setStatus(QString from, QString to) {
    QPointer<ReservationDetailsPage> self(this);
    const bool en = english();
    const OwnerReservationActions actions = reservationActions();
    std::optional<QString> reason;
    if (to == QLatin1String("cancelled")) {
        reason = co_await showOwnerCancellationReasonPicker(this);
        if (!self || !reason) co_return;
    }
    auto action = actions.changeStatus(from, to, reason);
    const std::optional<QString> failure = co_await std::move(action);
    if (!self) co_return;
    if (failure) {
        showSnack((en ? QStringLiteral("Error changing status: ") : QStringLiteral("Greška pri izmjeni statusa: ")) +
                  *failure);
        co_return;
    }
    showSnack((en ? QStringLiteral("Status changed to: ") : QStringLiteral("Status promijenjen u: ")) +
              reservationStatusLabel(to, en));
    if (to == QLatin1String("cancelled") || to == QLatin1String("denied")) leavePage();
}

QCoro::Task<> ReservationDetailsPage::deleteBlockedReservation() {
    QPointer<ReservationDetailsPage> self(this);
    const auto l10n = m_context.localizations();
    const bool en = l10n->isEnglish();
    const bool ok = co_await confirmBlockRemoval(this, *l10n);
    if (!self || !ok) co_return;
    const OwnerReservationActions actions = reservationActions();
    auto action = actions.removeBlock();
    const std::optional<QString> failure = co_await std::move(action);
    if (!self) co_return;
    if (failure) {
        showSnack((en ? QStringLiteral("Error: ") : QString::fromUtf8("Greška: ")) + *failure);
        co_return;
    }
    showSnack(blockRemovedText(*l10n));
    leavePage();
}

QCoro::Task<std::optional<EmployeeMini>> ReservationDetailsPage::pickTargetEmployee(QString currentEmployeeId,
                                                                                    QString title) {
    QPointer<ReservationDetailsPage> self(this);
    docs::Firestore *firestore = &m_context.firestore();
    const QList<EmployeeMini> employees = co_await loadReservationEmployees(firestore, m_business);
    if (!self) co_return std::nullopt;
    QList<EmployeeMini> candidates;
    for (const EmployeeMini &e : employees)
        if (e.id != currentEmployeeId) candidates.append(e);
    if (candidates.isEmpty()) {
        showSnack(OwnerReservationActions::noOtherEmployeeText());
        co_return std::nullopt;
    }
    const std::optional<EmployeeMini> chosen = co_await showTargetEmployeeSheet(this, candidates, title);
    if (!self) co_return std::nullopt;
    co_return std::optional<EmployeeMini>(chosen);
}

namespace {

ReservationBlock blockOf(const QString &docId, const QVariantMap &data, const ReservationDetailsValues &v) {
    ReservationBlock b;
    const QString reservationId = textOf(data, "reservationId");
    b.reservationId = reservationId.isEmpty() ? docId : reservationId;
    b.docId = docId;
    const QDateTime now = QDateTime::currentDateTime();
    b.start = v.start.value_or(now);
    b.end = v.end ? *v.end : b.start;
    b.employeeId = textOf(data, "employeeId").trimmed();
    b.employeeName = textOf(data, "employeeName").trimmed();
    const QVariant color = data.value(QStringLiteral("employeeColor"));
    b.employeeColor = (color.typeId() == QMetaType::LongLong || color.typeId() == QMetaType::Int)
                          ? color.toLongLong()
                          : kDefaultEmployeeColor;
    const QString status = textOf(data, "status");
    b.status = status.isEmpty() ? QStringLiteral("pending") : status;
    b.clientLine = v.clientName;
    for (const ReservationServiceDetail &s : v.services) b.serviceNames.append(s.name);
    b.servicesCount = b.serviceNames.size();
    b.notes = v.notes;
    return b;
}

}  // namespace

QCoro::Task<> ReservationDetailsPage::moveWholeReservationFromDetails() {
    QPointer<ReservationDetailsPage> self(this);
    const std::optional<QVariantMap> data = currentData();
    if (!data) co_return;
    const ReservationDetailsValues v =
        readReservationDetails(*data, {}, QStringLiteral("Klijent"), QDate::currentDate());
    const OwnerReservationActions actions = reservationActions();
    const QString docId = m_docId;
    std::optional<QString> failure;
    QString targetName;
    try {
        const QString mainEmployee = textOf(*data, "employeeId").trimmed();
        if (mainEmployee.isEmpty())
            throw base::AppError::stateError(QStringLiteral("Rezervacija nema glavnog zaposlenog."));
        const QString title = QStringLiteral("Premjesti kompletnu uslugu");
        const std::optional<EmployeeMini> target = co_await pickTargetEmployee(mainEmployee, title);
        if (!self || !target) co_return;
        ReservationBlock block = blockOf(docId, *data, v);
        block.employeeId = mainEmployee;
        targetName = target->displayName;
        const EmployeeMini to = *target;
        auto action = actions.moveWhole(block, to);
        failure = co_await std::move(action);
    } catch (const std::exception &e) {
        failure = base::AppError::textOf(e);
    }
    if (!self) co_return;
    showSnack(failure ? OwnerReservationActions::failedText(*failure)
                      : OwnerReservationActions::movedWholeText(targetName));
}

QCoro::Task<> ReservationDetailsPage::moveSegmentFromDetails(ReservationSegmentViewItem segment) {
    QPointer<ReservationDetailsPage> self(this);
    const std::optional<QVariantMap> data = currentData();
    if (!data) co_return;
    const ReservationDetailsValues v =
        readReservationDetails(*data, {}, QStringLiteral("Klijent"), QDate::currentDate());
    const OwnerReservationActions actions = reservationActions();
    const QString docId = m_docId;
    std::optional<QString> failure;
    QString targetName;
    try {
        if (segment.isPassive())
            throw base::AppError::stateError(QString::fromUtf8("Pasivni segment se ne premješta zasebno."));
        const QString title = QStringLiteral("Premjesti segment");
        const QString current = segment.employeeId;
        const std::optional<EmployeeMini> target = co_await pickTargetEmployee(current, title);
        if (!self || !target) co_return;
        ReservationBlock block = blockOf(docId, *data, v);
        block.start = segment.start;
        block.end = segment.end;
        block.employeeId = segment.employeeId;
        block.employeeName = segment.employeeName;
        block.employeeColor = kDefaultEmployeeColor;
        if (!segment.serviceName.isEmpty()) block.serviceNames = QStringList{segment.serviceName};
        if (!segment.segmentName.isEmpty()) block.segmentName = segment.segmentName;
        block.isSegment = true;
        targetName = target->displayName;
        const EmployeeMini to = *target;
        auto action = actions.moveSegment(block, to);
        failure = co_await std::move(action);
    } catch (const std::exception &e) {
        failure = base::AppError::textOf(e);
    }
    if (!self) co_return;
    showSnack(failure ? OwnerReservationActions::failedText(*failure)
                      : OwnerReservationActions::movedSegmentText(targetName));
}

QCoro::Task<> ReservationDetailsPage::editSegmentPlan() {
    QPointer<ReservationDetailsPage> self(this);
    const std::optional<QVariantMap> data = currentData();
    if (!data) co_return;
    QList<SegmentPlanEditorItem> items;
    for (const ReservationSegmentViewItem &s : parseReservationSegmentPlan(*data))
        items.append({s.index, s.segmentName, s.serviceName, s.employeeName, s.kind, s.start, s.end, s.segmentId});
    if (items.isEmpty()) co_return;
    const int step = inferSegmentEditPeriodMin(*data, items);
    const std::optional<SegmentDurationEditRequest> request = co_await showSegmentedPlanEditor(this, items, step);
    if (!self || !request) co_return;
    const OwnerReservationActions actions = reservationActions();
    const int minutes = request->newDurationMin;
    const SegmentAddress segment = segmentAddressOf(items, *request);
    auto action = actions.editSegmentDuration(minutes, step, segment);
    const std::optional<QString> failure = co_await std::move(action);
    if (!self) co_return;
    showSnack(failure ? OwnerReservationActions::failedText(*failure)
                      : OwnerReservationActions::segmentPlanSavedText());
}

QCoro::Task<bool> ReservationDetailsPage::editWorkAllocations() {
    QPointer<ReservationDetailsPage> self(this);
    const std::optional<QVariantMap> data = currentData();
    if (!data) co_return false;
    docs::Firestore *firestore = &m_context.firestore();
    const base::BusinessPath business = m_business;
    const OwnerReservationActions actions = reservationActions();
    std::optional<QString> failure;
    try {
        const QList<EmployeeMini> employees = co_await loadReservationEmployees(firestore, business);
        if (!self) co_return false;
        const QString primary = textOf(*data, "employeeId").trimmed();
        const std::optional<QList<ReservationWorkAllocation>> chosen =
            co_await showWorkAllocationSheet(this, employees, primary, *data);
        if (!self || !chosen) co_return false;
        const QList<ReservationWorkAllocation> allocations = *chosen;
        auto action = actions.setWorkAllocations(allocations);
        failure = co_await std::move(action);
    } catch (const std::exception &e) {
        failure = base::AppError::textOf(e);
    }
    if (!self) co_return !failure;
    showSnack(OwnerReservationActions::workAllocationText(failure));
    co_return !failure;
}

QCoro::Task<> ReservationDetailsPage::openReservationSale() {
    const std::optional<QVariantMap> data = currentData();
    if (!data) co_return;
    const QString reservationId = textOf(*data, "reservationId").isEmpty() ? m_docId : textOf(*data, "reservationId");
    const QString path = reservationPath();
    const QString client = textOf(*data, "clientName");
    const QString employee = textOf(*data, "employeeId");
    // The opener takes the store from the session, does nothing without one and reports the sale.
    const QPointer<QWidget> from(this);
    co_await magacin::openReservationSale(from, m_context, path, reservationId, client, employee);
}

QCoro::Task<> ReservationDetailsPage::deleteReservationSale() {
    const QPointer<QWidget> from(this);
    const QString path = reservationPath();
    co_await deleteReservationSaleWithConfirm(from, m_context, path);
}

QCoro::Task<> ReservationDetailsPage::openResourcesEditor() {
    QPointer<ReservationDetailsPage> self(this);
    const std::optional<QVariantMap> data = currentData();
    if (!data) co_return;
    const bool en = english();
    docs::Firestore *firestore = &m_context.firestore();
    const base::BusinessPath business = m_business;
    const OwnerReservationActions actions = reservationActions();
    std::optional<QString> failure;
    try {
        const QList<settings::ReservationInventoryEntry> entries =
            co_await loadReservationInventoryEntries(firestore, business, *data);
        if (!self) co_return;
        if (entries.isEmpty()) {
            showSnack(OwnerReservationActions::noInventoryText());
            co_return;
        }
        const auto edited = co_await showReservationResourcesEditor(this, entries);
        if (!self || !edited) co_return;
        const QList<settings::ReservationInventoryEntry> chosen = *edited;
        auto action = actions.saveInventory(chosen);
        failure = co_await std::move(action);
    } catch (const std::exception &e) {
        failure = base::AppError::textOf(e);
    }
    if (!self) co_return;
    showSnack(failure ? (en ? QStringLiteral("Error editing reservation: ")
                            : QString::fromUtf8("Greška pri uređivanju rezervacije: ")) +
                            *failure
                      : OwnerReservationActions::inventorySavedText());
}

QCoro::Task<std::optional<booking::EquipmentPlanV2Result>> ReservationDetailsPage::previewEditedServicesPlan(
    QVariantMap data, QList<booking::ServicePick> services) {
    QCoro::Task<std::optional<booking::EquipmentPlanV2Result>> preview =
        loadEditedServicesPlan(&m_context.firestore(), m_business, std::move(data), std::move(services));
    std::optional<booking::EquipmentPlanV2Result> plan = co_await std::move(preview);
    co_return plan;
}

QCoro::Task<> ReservationDetailsPage::openEditServicesSheet() {
    QPointer<ReservationDetailsPage> self(this);
    const std::optional<QVariantMap> data = currentData();
    if (!data) co_return;
    const bool en = english();
    core::AppContext *ctx = &m_context;
    const base::BusinessPath business = m_business;
    const OwnerReservationActions actions = reservationActions();
    ManualReserveSheetOptions options;
    options.servicesOnly = true;
    options.initialSelectedServices = servicePicksFromReservation(*data);
    options.title = QStringLiteral("Uredi usluge");
    std::optional<QString> failure;
    try {
        const std::optional<ManualReserveDraft> draft =
            co_await showManualReserveSheet(this, *ctx, business, true, options);
        if (!self || !draft) co_return;
        const QList<booking::ServicePick> services = draft->services;
        const std::optional<booking::EquipmentPlanV2Result> plan = co_await previewEditedServicesPlan(*data, services);
        if (!self) co_return;  // gone before the owner could see the new plan: nothing is saved
        if (plan) {
            const QVariantMap planData{{QStringLiteral("equipmentPlanVersion"), qint64(2)},
                                       {QStringLiteral("equipmentPlan"), plan->equipmentPlan}};
            const QList<EquipmentPlanViewItem> items =
                parseEquipmentPlan(planData, readStoredDateTime(data->value(QStringLiteral("startAt"))));
            auto *scroll = new QScrollArea;
            scroll->setWidgetResizable(true);
            scroll->setFrameShape(QFrame::NoFrame);
            scroll->setMinimumSize(420, 220);
            scroll->setWidget(new detail::ReservationEquipmentPlanSection(detail::DetailsTheme::current(), items));
            auto *frame = new platform::DialogFrame(QStringLiteral("Novi plan usluga"), scroll);
            frame->setObjectName(QStringLiteral("newServicesPlanDialog"));
            frame->addAction(QStringLiteral("cancel"), QStringLiteral("Odustani"), false);
            frame->addAction(QStringLiteral("confirm"), QStringLiteral("Potvrdi izmjenu"), true,
                             platform::DialogFrame::Look::Filled);
            const platform::ModalOptions dialogOptions = platform::ModalOptions::dialog();
            const QVariant answer = co_await platform::showDialogFrame(this, frame, dialogOptions);
            // A page already taken off its navigator lives on until its deletion runs: it is gone.
            if (!self || !self->isVisible() || !(answer.typeId() == QMetaType::Bool && answer.toBool())) co_return;
        }
        auto action = actions.updateServices(services);
        failure = co_await std::move(action);
    } catch (const std::exception &e) {
        failure = base::AppError::textOf(e);
    }
    if (!self) co_return;
    showSnack(failure ? (en ? QStringLiteral("Error editing reservation: ")
                            : QString::fromUtf8("Greška pri uređivanju rezervacije: ")) +
                            *failure
                      : OwnerReservationActions::servicesSavedText(en));
}

QCoro::Task<> ReservationDetailsPage::openChat() {
    const std::optional<QVariantMap> data = currentData();
    if (!data) co_return;
    const bool en = english();
    OwnerChatSheetRequest request;
    request.reservationPath = reservationPath();
    request.ownerUnread = reservationOwnerUnread(*data);
    request.title = en ? QStringLiteral("Chat") : QStringLiteral("Prepiska");
    request.subtitle = reservationTimeLine(readStoredDateTime(data->value(QStringLiteral("startAt"))),
                                           readStoredDateTime(data->value(QStringLiteral("endAt"))));
    request.reservationData = *data;
    request.dense = false;
    co_await OwnerReservationChatSheet::open(m_context, this, request);
}

QCoro::Task<> ReservationDetailsPage::openMoveFlow() {
    const QString businessPath = m_business.path();
    const QString docId = m_docId;
    co_await showReservationMoveFlow(this, businessPath, docId);
}

void ReservationDetailsPage::openClient() {
    const std::optional<QVariantMap> data = currentData();
    if (!data) return;
    const std::optional<QString> clientId = reservationClientId(*data);
    if (!clientId) return;
    platform::Navigator *navigator = platform::Navigator::of(this);
    if (!navigator) return;
    if (QWidget *page = reservationActions().makeClientPage(*clientId)) navigator->push(page);
}

}  // namespace calendar
