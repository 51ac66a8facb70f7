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

QLabel *pill(const SidePanelLook &look, const QString &name, const QString &text, const QColor &color) {
    auto *l = new QLabel(text);
    l->setObjectName(name);
    l->setTextFormat(Qt::PlainText);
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

template <class F>
void ReservationDetailsView::later(F action) {
    QPointer<ReservationDetailsView> self(this);
    QTimer::singleShot(0, this, [self, action] {
        if (self) action();
    });
}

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
    m_column->addStretch(1);
    m_scroll->setWidget(content);
    outer->addWidget(m_scroll);
    connect(&context.session(), &platform::ChangeNotifier::changed, this, &ReservationDetailsView::requestRebuild);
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

void ReservationDetailsView::requestRebuild() {
    if (m_rebuildPending) return;
    m_rebuildPending = true;
    later([this] {
        m_rebuildPending = false;
        rebuild();
    });
}

ReservationDetailsView::ShownInputs ReservationDetailsView::shownInputs() const {
    ShownInputs in;
    const QDateTime now = platform::Clock::now();
    if (m_controller && m_controller->selectedReservation) {
        in.block = *m_controller->selectedReservation;
        in.raw = m_controller->reservationDataById.value(in.block->docId);
        in.started = !(now < in.block->start);
    }
    in.today = now.date();
    const platform::ThemeTokens &t = platform::ThemeTokens::current();
    in.dark = t.isDark();
    in.primary = t.primary.rgba();
    return in;
}

void ReservationDetailsView::refresh() {
    if (m_shown && *m_shown == shownInputs()) return;
    requestRebuild();
}

void ReservationDetailsView::setBusy(bool busy) {
    if (m_busy == busy) return;
    m_busy = busy;
    requestRebuild();
}

void ReservationDetailsView::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    applyChatHeight();
}

void ReservationDetailsView::applyChatHeight() {
    if (!m_chat) return;
    const double h = height();
    const int chatHeight = m_dense ? int(std::clamp(h * 0.78, 320.0, 720.0)) : int(std::clamp(h * 0.62, 280.0, 560.0));
    m_chat->setFixedHeight(chatHeight);
}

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
    spec.reservationData = details->raw;
    // Another reservation gets a view of its own: the view marks its chat read when it is made.
    if (m_chat && m_chat->spec().reservationPath != spec.reservationPath) delete m_chat.data();
    if (m_chat) {
        m_chat->updateView(spec);
    } else {
        m_chat = new OwnerReservationChatView(m_context, spec);
        m_chat->setObjectName(QStringLiteral("sideDetailsChat"));
        m_column->insertWidget(m_column->count() - 1, m_chat);
        applyChatHeight();
    }
}

void ReservationDetailsView::rebuild() {
    const SidePanelLook look = SidePanelLook::current(m_dense);
    const l10n::AppLocalizations &l10n = *m_context.localizations();
    const bool en = l10n.isEnglish();
    const std::optional<DesktopReservationDetails> details =
        m_controller ? m_controller->selectedDetails() : std::optional<DesktopReservationDetails>();

    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("sideDetailsBody"));
    auto *col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    bool chatShown = false;
    if (!details) {
        auto *empty = panelLabel(
            look, en ? QStringLiteral("No reservation selected.") : QStringLiteral("Nema odabrane rezervacije."),
            platform::ThemeTokens::current().fontPixelSize, 500, look.muted, QStringLiteral("sideDetailsEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        col->addWidget(empty);
    } else {
        const DetailsViewDerived d = deriveDetailsView(*details, switchesOf(m_context.session()), m_business);
        const ReservationBlock &block = details->block;
        if (m_lastReservationDocId != block.docId) {
            m_lastReservationDocId = block.docId;
            m_segmentsExpanded = !d.plan.isEmpty();
        }
        chatShown = d.chatShown;

        auto *back = new QPushButton(platform::materialIcon(QStringLiteral("arrow_back"), look.primary),
                                     en ? QStringLiteral("Back to list") : QStringLiteral("Nazad na listu"));
        back->setObjectName(QStringLiteral("sideBackToList"));
        back->setCursor(Qt::PointingHandCursor);
        back->setStyleSheet(QStringLiteral("QPushButton{background:transparent;border:none;color:%1;text-align:left;"
                                           "font-size:%2px;font-weight:600;padding:4px 0;}")
                                .arg(cssColor(look.primary))
                                .arg(look.px(14)));
        QPointer<CalendarSlotsDesktopController> controller = m_controller;
        connect(back, &QPushButton::clicked, this, [this, controller] {
            later([controller] {
                if (controller) controller->backToList();
            });
        });
        col->addWidget(back, 0, Qt::AlignLeft);

        if (m_busy) {
            auto *progress = new QProgressBar;
            progress->setObjectName(QStringLiteral("sideDetailsBusy"));
            progress->setRange(0, 0);
            progress->setTextVisible(false);
            progress->setFixedSize(120, 6);
            col->addWidget(progress, 0, Qt::AlignHCenter);
        } else {
            using Kind = DetailsActionButton::Kind;
            const QList<DetailsActionButton> buttons =
                actionButtons(l10n, *details, d, platform::Clock::now(), QDate(platform::Clock::now().date()));
            const QList<ReservationSegmentViewItem> plan = d.plan;
            for (int i = 0; i < buttons.size(); ++i) {
                const DetailsActionButton &b = buttons[i];
                if (i > 0 && b.groupStart) col->addSpacing(8);
                QString name, icon;
                bool filled = false;
                std::function<void()> run;
                switch (b.kind) {
                case Kind::status: {
                    name = QStringLiteral("sideAction_") + b.key;
                    const QString key = b.key;
                    run = [this, key] { platform::startDetached(act(key), QStringLiteral("A reservation action")); };
                    break;
                }
                case Kind::sale:
                    name = QStringLiteral("sideActionSale");
                    icon = QStringLiteral("point_of_sale");
                    run = [this] {
                        platform::startDetached(openReservationSale(), QStringLiteral("Open reservation sale"));
                    };
                    break;
                case Kind::workAllocation:
                    name = QStringLiteral("sideActionWorkAllocation");
                    icon = QStringLiteral("call_split");
                    run = [this] {
                        platform::startDetached(editWorkAllocations(), QStringLiteral("Edit work allocations"));
                    };
                    break;
                case Kind::editServices:
                    name = QStringLiteral("sideActionEditServices");
                    icon = QStringLiteral("content_cut");
                    run = [this] {
                        platform::startDetached(openEditServicesSheet(), QStringLiteral("Open edit services sheet"));
                    };
                    break;
                case Kind::segmentPlan:
                    name = QStringLiteral("sideActionSegmentPlan");
                    icon = QStringLiteral("timeline");
                    filled = true;
                    run = [this, plan] {
                        platform::startDetached(showSegmentActionsDialog(plan),
                                                QStringLiteral("Show segment actions dialog"));
                    };
                    break;
                case Kind::move:
                    name = QStringLiteral("sideActionMove");
                    icon = QStringLiteral("open_with");
                    run = [this] { platform::startDetached(openMoveFlow(), QStringLiteral("Open move flow")); };
                    break;
                case Kind::addDetails:
                    name = QStringLiteral("sideActionAddDetails");
                    icon = QStringLiteral("inventory_2");
                    run = [this] {
                        platform::startDetached(openResourcesEditor(), QStringLiteral("Open resources editor"));
                    };
                    break;
                }
                QPushButton *button = panelButton(look, name, icon, b.label, filled);
                button->setEnabled(b.enabled);
                connect(button, &QPushButton::clicked, this, [this, run] { later(run); });
                col->addWidget(button);
            }
        }

        // The details card.
        auto *card = new QFrame;
        card->setObjectName(QStringLiteral("sideDetailsCard"));
        card->setStyleSheet(
            QStringLiteral("QFrame#sideDetailsCard{background:%1;border:1px solid %2;border-radius:%3px;}")
                .arg(cssColor(look.surface), cssColor(look.outline))
                .arg(platform::ThemeTokens::current().chipRadius));
        auto *cv = new QVBoxLayout(card);
        cv->setContentsMargins(10, 10, 10, 10);
        cv->setSpacing(8);
        if (clientPageId(*details)) {
            auto *title = new QPushButton(block.clientLine);
            title->setObjectName(QStringLiteral("sideDetailsClient"));
            title->setCursor(Qt::PointingHandCursor);
            title->setAccessibleName(block.clientLine);
            title->setStyleSheet(
                QStringLiteral("QPushButton{background:transparent;border:none;color:%1;text-align:left;"
                               "text-decoration:underline;font-size:%2px;font-weight:900;padding:0;}")
                    .arg(cssColor(look.primary))
                    .arg(look.px(20)));
            connect(title, &QPushButton::clicked, this, [this] { later([this] { openClientDetails(); }); });
            cv->addWidget(title, 0, Qt::AlignLeft);
        } else {
            cv->addWidget(panelLabel(look, block.clientLine, platform::ThemeTokens::current().headlinePixelSize, 900,
                                     look.text, QStringLiteral("sideDetailsClient")));
        }
        const QString statusText = pendingApprovalStatusLabel(details->raw).value_or(statusLabel(l10n, block.status));
        const QString tag = m_context.localizations()->locale().bcp47Name();
        cv->addWidget(new WrapRow(
            {pill(look, QStringLiteral("sidePillStatus"), statusText, statusColor(block.status)),
             pill(look, QStringLiteral("sidePillEmployee"), core::formatPersonNameForLocaleTag(block.employeeName, tag),
                  QColor::fromRgba(quint32(block.employeeColor))),
             pill(look, QStringLiteral("sidePillTime"), timeRange(block), look.primary)}));
        auto addRow = [&](const QString &name, const QString &label, const QString &value) {
            if (QWidget *row = detailsRow(look, name, label, value)) cv->addWidget(row);
        };
        addRow(QStringLiteral("sideRowPhone"), en ? QStringLiteral("Phone") : QStringLiteral("Telefon"),
               details->clientPhone());
        addRow(QStringLiteral("sideRowDate"), en ? QStringLiteral("Date") : QStringLiteral("Datum"),
               block.start.toString(QStringLiteral("dd.MM.yyyy")));
        const QList<ReservationServiceDetail> services = details->serviceDetails();
        if (!services.isEmpty()) cv->addWidget(new DesktopServiceDetailsBlock(look, services, en));
        if (d.summary) {
            std::function<void()> addMore;
            if (d.saleAllowed)
                addMore = [this] {
                    later([this] {
                        platform::startDetached(openReservationSale(), QStringLiteral("Open reservation sale"));
                    });
                };
            cv->addWidget(new DesktopSaleBlock(look, *d.summary, d.saleAllowed, addMore, [this] {
                later([this] {
                    platform::startDetached(deleteReservationSale(), QStringLiteral("Delete reservation sale"));
                });
            }));
        }
        if (d.segmentSectionShown()) {
            auto *header = new QPushButton(
                platform::materialIcon(
                    m_segmentsExpanded ? QStringLiteral("expand_less") : QStringLiteral("expand_more"), look.text),
                QStringLiteral("Segmenti"));
            header->setObjectName(QStringLiteral("sideSegmentsHeader"));
            header->setLayoutDirection(Qt::RightToLeft);
            header->setStyleSheet(
                QStringLiteral("QPushButton{background:transparent;border:none;color:%1;text-align:right;"
                               "font-size:%2px;font-weight:800;padding:4px 0;}")
                    .arg(cssColor(look.text))
                    .arg(look.px(14)));
            connect(header, &QPushButton::clicked, this, [this] {
                m_segmentsExpanded = !m_segmentsExpanded;
                requestRebuild();
            });
            cv->addWidget(header);
            if (m_segmentsExpanded) {
                std::function<void()> onEdit, onWhole;
                std::function<void(const ReservationSegmentViewItem &)> onMove;
                if (d.segmentActionsGiven()) {
                    const QList<ReservationSegmentViewItem> plan = d.plan;
                    onEdit = [this, plan] {
                        later([this, plan] {
                            platform::startDetached(editSegmentPlan(plan), QStringLiteral("Edit segment plan"));
                        });
                    };
                    onMove = [this](const ReservationSegmentViewItem &s) {
                        later([this, s] {
                            platform::startDetached(moveSegmentFromDetails(s),
                                                    QStringLiteral("Move segment from details"));
                        });
                    };
                    onWhole = [this] {
                        later([this] {
                            platform::startDetached(moveWholeReservationFromDetails(),
                                                    QStringLiteral("Move whole reservation from details"));
                        });
                    };
                }
                cv->addWidget(new DesktopSegmentDetailsBlock(look, d.plan, onEdit, onMove, onWhole));
            }
        }
        if (services.isEmpty())
            addRow(QStringLiteral("sideRowServices"), en ? QStringLiteral("Services") : QStringLiteral("Usluge"),
                   details->services().join(QStringLiteral(", ")));
        addRow(QStringLiteral("sideRowNote"), en ? QStringLiteral("Note") : QStringLiteral("Napomena"),
               details->notes());
        col->addWidget(card);
    }
    if (m_body) {
        m_column->removeWidget(m_body);
        m_body->hide();
        m_body->deleteLater();
    }
    m_body = body;
    m_column->insertWidget(0, body);
    setProperty("shownDocId", details ? details->block.docId : QString());
    m_shown = shownInputs();
    updateChat(details, chatShown);
    emit rebuilt();
}

// ---- actions ----

OwnerReservationFlows ReservationDetailsView::flowsFor(const QString &docId) {
    const QPointer<ReservationDetailsView> self(this);
    const QPointer<CalendarSlotsDesktopController> controller = m_controller;
    OwnerReservationFlows::Screen screen;
    screen.setBusy = [self](bool busy) {
        if (self) self->setBusy(busy);
    };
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

QCoro::Task<> ReservationDetailsView::act(QString key) {
    if (!m_controller) co_return;
    const std::optional<DesktopReservationDetails> details = m_controller->selectedDetails();
    if (!details) co_return;
    const OwnerReservationFlows flows = flowsFor(details->block.docId);
    if (key == QLatin1String("__delete_block__")) {
        auto removing = flows.removeBlock();
        co_await std::move(removing);
        co_return;
    }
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
    QWidget *holder = scroll;
    auto *block = new DesktopSegmentDetailsBlock(
        look, segments, [holder] { platform::ModalOverlay::closeOverlayOf(holder, QStringLiteral("edit")); },
        [holder](const ReservationSegmentViewItem &s) {
            platform::ModalOverlay::closeOverlayOf(holder, QStringLiteral("segment:") + QString::number(s.index));
        },
        [holder] { platform::ModalOverlay::closeOverlayOf(holder, QStringLiteral("whole")); });
    scroll->setWidget(block);
    auto *frame = new platform::DialogFrame(QStringLiteral("Uredi / premjesti segmente"), scroll);
    frame->setObjectName(QStringLiteral("segmentActionsDialog"));
    frame->addAction(QStringLiteral("close"), QStringLiteral("Zatvori"), QVariant());
    platform::ModalOptions options = platform::ModalOptions::dialog();
    options.maxWidth = 560 + 2 * 24 + 8;  // the block's 560 inside the dialog's padding
    auto dialog = platform::showDialogFrame(this, frame, options);
    const QVariant answer = co_await std::move(dialog);
    if (!self) co_return;
    const QString chosen = answer.toString();
    if (chosen == QLatin1String("edit")) {
        auto editing = editSegmentPlan(segments);
        co_await std::move(editing);
    } else if (chosen == QLatin1String("whole")) {
        auto moving = moveWholeReservationFromDetails();
        co_await std::move(moving);
    } else if (chosen.startsWith(QLatin1String("segment:"))) {
        const int index = chosen.mid(8).toInt();
        for (const ReservationSegmentViewItem &s : segments) {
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
    const ReservationBlock block = details->block;
    auto moving = flows.moveWhole(block);
    co_await std::move(moving);
}

QCoro::Task<> ReservationDetailsView::moveSegmentFromDetails(ReservationSegmentViewItem segment) {
    if (!m_controller) co_return;
    const std::optional<DesktopReservationDetails> details = m_controller->selectedDetails();
    if (!details) co_return;
    const OwnerReservationFlows flows = flowsFor(details->block.docId);
    const ReservationBlock block = segmentMoveBlock(*details, segment);
    auto moving = flows.moveSegment(block);
    co_await std::move(moving);
}

QCoro::Task<> ReservationDetailsView::editSegmentPlan(QList<ReservationSegmentViewItem> segments) {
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
    const std::optional<DesktopReservationDetails> details = m_controller->selectedDetails();
    if (!details) return;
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
