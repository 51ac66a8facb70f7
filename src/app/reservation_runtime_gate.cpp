/*
 * Switches a stacked layout between the application and a blocking card according to the last
 * decision the server gave. The constructor, the retry button and the resumed signal all start
 * refresh(), which runs one check at a time under a time limit, stores a successful answer and
 * lets showDecision() pick the page. A failed or late check leaves the stored decision alone, so
 * the visible page stays as it was.
 */
#include "app/reservation_runtime_gate.h"

#include "app/owner_runtime_service.h"
#include "app/time_limit.h"
#include "platform/desktop/app_lifecycle.h"
#include "platform/tasks/task_failures.h"
#include "platform/ui/blocking_card.h"
#include "platform/ui/icon.h"

#include <QtCore/QDebug>
#include <QtCore/QPointer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

namespace app {

namespace {
const QString kUpdateTitle = QStringLiteral("Potrebna je nova verzija");
const QString kMaintenanceTitle = QStringLiteral("Privremeno održavanje");
const QString kUpdateMessage = QStringLiteral("Ažurirajte aplikaciju prije nastavka.");
const QString kDefaultMaintenanceMessage = QStringLiteral("Izmjene rezervacija su privremeno nedostupne.");
}  // namespace

ReservationRuntimeGate::ReservationRuntimeGate(QWidget *child, QWidget *parent)
    : ReservationRuntimeGate(child, Options{}, parent) {}

ReservationRuntimeGate::ReservationRuntimeGate(QWidget *child, const Options &options, QWidget *parent)
    : QWidget(parent), m_child(child), m_timeLimit(options.timeLimit) {
    setObjectName(QStringLiteral("reservationRuntimeGate"));
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    // The child is the first page and shows until an answer blocks, so start-up does not wait for
    // the server.
    m_stack->addWidget(m_child);

    // The blocking card, centred on the surface colour.
    auto *card = new platform::BlockingCard(480, platform::BlockingCard::Background::Surface);
    m_card = card;
    m_card->setObjectName(QStringLiteral("runtimeGateBlock"));
    card->icon()->setObjectName(QStringLiteral("runtimeGateIcon"));
    m_title = card->title();
    m_title->setObjectName(QStringLiteral("runtimeGateTitle"));
    m_message = card->message();
    m_message->setObjectName(QStringLiteral("runtimeGateMessage"));
    card->column()->addSpacing(6);
    m_retry = new QPushButton(QStringLiteral("Pokušaj ponovo"));
    m_retry->setObjectName(QStringLiteral("runtimeGateRetry"));
    m_retry->setCursor(Qt::PointingHandCursor);
    card->column()->addWidget(m_retry, 0, Qt::AlignHCenter);
    m_stack->addWidget(m_card);
    connect(m_retry, &QPushButton::clicked, this, [this] { refresh(); });

    platform::AppLifecycle *lifecycle = options.lifecycle ? options.lifecycle : &platform::AppLifecycle::instance();
    connect(lifecycle, &platform::AppLifecycle::resumed, this, [this] { refresh(); });

    showDecision();
    refresh();
}

// Without a first answer there is no decision, and that does not block.
bool ReservationRuntimeGate::isBlocking() const { return m_decision && m_decision->blocks(); }

void ReservationRuntimeGate::showDecision() {
    if (!isBlocking()) {
        m_stack->setCurrentWidget(m_child);
        return;
    }
    // When both reasons hold, the update text wins, since the end of maintenance alone would not
    // unblock this build.
    const bool update = m_decision->updateRequired();
    m_title->setText(update ? kUpdateTitle : kMaintenanceTitle);
    if (update) m_message->setText(kUpdateMessage);
    else
        m_message->setText(m_decision->maintenanceMessage.isEmpty() ? kDefaultMaintenanceMessage
                                                                    : m_decision->maintenanceMessage);
    // The button is off while a check runs; the showDecision() call at the end of refresh() turns
    // it on again.
    m_retry->setEnabled(!m_checking);
    m_stack->setCurrentWidget(m_card);
}

QCoro::Task<void> ReservationRuntimeGate::refresh() {
    // The flag is set before the first suspension, so a resume or a click during a check ends
    // here.
    if (m_checking) co_return;
    m_checking = true;
    showDecision();
    // The widget may be destroyed while the check is under way. After the co_await, members may be
    // touched only once self has been tested.
    QPointer<ReservationRuntimeGate> self(this);
    const std::chrono::milliseconds limit = m_timeLimit;
    QCoro::Task<OwnerRuntimeDecision> load = OwnerRuntimeService::load();
    auto limited = withTimeLimit(std::move(load), limit);
    // outcomeOf() delivers a failure, the time limit's included, as a value, so the lines below
    // run in either case.
    platform::Outcome<OwnerRuntimeDecision> checked = co_await platform::outcomeOf(std::move(limited));
    // On a failure the user keeps working, or keeps seeing the card, as before.
    if (checked.failure) qDebug().noquote() << QStringLiteral("Owner runtime check unavailable: ") + *checked.failure;
    else if (self) m_decision = std::move(*checked.value);
    if (!self) co_return;
    // Cleared after failures too; otherwise no further check could start.
    m_checking = false;
    showDecision();
    emit checkFinished();
}

}  // namespace app
