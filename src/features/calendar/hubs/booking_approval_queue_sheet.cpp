/*
 * Shows the reservations waiting for one approval as cards on which the owner approves or rejects.
 * The sheet keeps no list of its own: rebuild() reads the pending entries from the listener and
 * creates all cards anew, and a change in the listener leads there through requestRebuild(). A
 * click starts review(), which asks for a reason when rejecting, marks the reservation busy, sends
 * the decision and reports the outcome. Busy ids are kept in the sheet, so they survive a rebuild.
 * On health card queues each card also holds a HealthCardAnswers widget that loads its answers by
 * itself.
 */
#include "features/calendar/hubs/booking_approval_queue_sheet.h"

#include "core/app_context.h"
#include "features/calendar/chat/owner_reservation_chat_sheet.h"
#include "features/calendar/common/owner_reservation_server_mutations.h"
#include "features/calendar/common/slot_global_listener.h"
#include "features/calendar/hubs/booking_approval_queue.h"
#include "platform/docs/firestore.h"
#include "platform/tasks/task_failures.h"
#include "platform/ui/controls.h"
#include "platform/ui/decorations.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/icon.h"
#include "platform/ui/modal_overlay.h"
#include "platform/ui/snackbar.h"
#include "platform/ui/text_labels.h"
#include "platform/ui/theme_tokens.h"
#include "shared/base/business_docs.h"
#include "shared/base/value_readers.h"

#include <QtCore/QTimer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace calendar {

using platform::plainLabel;

QCoro::Task<> showBookingApprovalQueueSheet(QWidget *context, core::AppContext &app, SlotGlobalListener &listener,
                                            base::BusinessPath business, QString approvalType,
                                            int legacyConsultationCount,
                                            std::function<void()> onOpenLegacyConsultations) {
    // The sheet goes on using app and listener for as long as it is open, so both must outlive it.
    auto *sheet = new detail::BookingApprovalQueueSheet(app, listener, business, approvalType, legacyConsultationCount,
                                                        std::move(onOpenLegacyConsultations));
    const QWidget *root = platform::ModalOverlay::rootWindowOf(context);
    // The height is fixed once, at opening, to 88 % of the window: 880 for a window 1000 high.
    // Without a root window the sheet keeps its natural height.
    if (root) sheet->setFixedHeight(int(root->height() * 0.88));
    platform::ModalOptions options = platform::ModalOptions::fullHeightSheet();
    options.objectName = QStringLiteral("bookingApprovalQueueOverlay");
    auto showing = platform::showSheet(context, sheet, options);
    co_await std::move(showing);
}

namespace detail {

HealthCardAnswers::HealthCardAnswers(core::AppContext &app, base::BusinessPath business, QString reservationId,
                                     QWidget *parent)
    : QWidget(parent), m_app(app), m_business(std::move(business)), m_reservationId(std::move(reservationId)) {
    setObjectName(QStringLiteral("healthCardAnswers"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QProgressBar;
    bar->setObjectName(QStringLiteral("healthCardLoading"));
    // A range of 0 to 0 makes the bar run without showing progress, since the length of the read
    // is unknown.
    bar->setRange(0, 0);
    bar->setFixedHeight(3);
    bar->setTextVisible(false);
    m_layout->addWidget(bar);
    // load() starts running inside this call and later empties m_layout, so the layout and the bar
    // must be in place before it.
    load();
}

// Replaces the loading bar with the answers or with a line saying that there are none. A rebuild
// of the sheet creates this widget again, so the read is repeated and the answers start out
// folded.
QCoro::Task<> HealthCardAnswers::load() {
    QPointer<HealthCardAnswers> self(this);
    QVariantList answers;
    try {
        QCoro::Task<QVariantList> read = loadHealthCardAnswers(m_app.firestore(), m_business, m_reservationId);
        answers = co_await std::move(read);
    } catch (const std::exception &) {
        answers.clear();  // a failed read shows as a card without answers
    }
    // A rebuild or the closing of the sheet may have destroyed this widget during the read. From
    // here on members are used, so the check has to come first.
    if (!self) co_return;
    // The loading bar is removed at once and not later, so that it does not appear together with
    // the answers.
    while (QLayoutItem *item = m_layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (answers.isEmpty()) {
        m_layout->addWidget(
            plainLabel(QStringLiteral("Karton nema prikazane odgovore."), QStringLiteral("healthCardNoAnswers")));
    } else {
        auto *toggle = new QPushButton(QStringLiteral("Pogledaj odgovore"));
        toggle->setObjectName(QStringLiteral("healthCardToggle"));
        toggle->setCheckable(true);
        toggle->setFlat(true);
        toggle->setProperty("zdVariant", QStringLiteral("quiet"));
        auto *rows = new QWidget;
        rows->setObjectName(QStringLiteral("healthCardRows"));
        auto *rv = new QVBoxLayout(rows);
        rv->setContentsMargins(8, 0, 0, 0);
        for (const QVariant &e : answers) {
            // Unpacked without a check because loadHealthCardAnswers() returns only entries that
            // are maps.
            const QVariantMap m = *base::asMap(e);
            const QVariant q = m.value(QStringLiteral("question"));
            // The answer's text form takes precedence; the raw value is used only where that text
            // is missing or null. With neither, the question stands above an empty line.
            QVariant a = m.value(QStringLiteral("answerText"));
            if (base::isNone(a)) a = m.value(QStringLiteral("value"));
            rv->addWidget(plainLabel(base::isNone(q) ? QString() : base::textForm(q),
                                     QStringLiteral("healthCardQuestion"), QStringLiteral("semibold")));
            rv->addWidget(
                plainLabel(base::isNone(a) ? QString() : base::textForm(a), QStringLiteral("healthCardAnswer")));
        }
        // The rows start hidden to match the unchecked button, whose state then drives their
        // visibility directly.
        rows->setVisible(false);
        connect(toggle, &QPushButton::toggled, rows, &QWidget::setVisible);
        m_layout->addWidget(toggle, 0, Qt::AlignLeft);
        m_layout->addWidget(rows);
    }
    // Emitted after a failed read and for an empty card as well, so it means that loading has
    // ended, not that answers exist.
    emit loaded();
}

BookingApprovalQueueSheet::BookingApprovalQueueSheet(core::AppContext &app, SlotGlobalListener &listener,
                                                     base::BusinessPath business, QString approvalType,
                                                     int legacyConsultationCount,
                                                     std::function<void()> onOpenLegacyConsultations, QWidget *parent)
    : QWidget(parent),
      m_app(app),
      m_listener(listener),
      m_business(std::move(business)),
      m_type(std::move(approvalType)),
      m_legacy(legacyConsultationCount),
      m_onLegacy(std::move(onOpenLegacyConsultations)) {
    setObjectName(QStringLiteral("bookingApprovalQueueSheet"));
    setMinimumWidth(520);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 8, 0, 0);
    v->setSpacing(0);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(16, 4, 8, 8);
    header->addWidget(
        new platform::Icon(isHealth() ? QStringLiteral("medical_information") : QStringLiteral("help_outline"), 24));
    header->addWidget(plainLabel(isHealth() ? QStringLiteral("Medicinski kartoni") : QStringLiteral("Konsultacije"),
                                 QStringLiteral("approvalQueueTitle"), QStringLiteral("paneTitle")),
                      1);
    auto *close = new QPushButton(platform::materialIcon(QStringLiteral("close")), QString());
    close->setObjectName(QStringLiteral("approvalQueueClose"));
    close->setFlat(true);
    close->setProperty("zdVariant", QStringLiteral("quiet"));
    connect(close, &QPushButton::clicked, this, [this] { platform::ModalOverlay::closeOverlayOf(this); });
    header->addWidget(close);
    v->addLayout(header);
    // Older consultations are offered only in the consultation queue, and only if there are some.
    if (!isHealth() && m_legacy > 0) {
        auto *legacy = new QPushButton(
            platform::materialIcon(QStringLiteral("forum")),
            QStringLiteral("Stare konsultacije i upiti (") + QString::number(m_legacy) + QStringLiteral(")"));
        legacy->setObjectName(QStringLiteral("approvalQueueLegacy"));
        legacy->setFlat(true);
        platform::setRole(legacy, QStringLiteral("approvalLegacy"));
        connect(legacy, &QPushButton::clicked, this, [this] {
            // The callback is copied first, because closing the overlay may destroy the sheet and
            // m_onLegacy with it. After the close, only the local copy is used.
            std::function<void()> open = m_onLegacy;
            platform::ModalOverlay::closeOverlayOf(this);
            if (open) open();
        });
        v->addWidget(legacy);
    }
    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    v->addWidget(divider);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("approvalQueueScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *holder = new QWidget;
    m_list = new QVBoxLayout(holder);
    m_list->setContentsMargins(12, 12, 12, 12);
    scroll->setWidget(holder);
    v->addWidget(scroll, 1);
    // Changes go through requestRebuild() so that a burst of them costs one rebuild; the first
    // build below is done directly, so the sheet opens filled.
    connect(&m_listener, &platform::ChangeNotifier::changed, this, &BookingApprovalQueueSheet::requestRebuild);
    rebuild();
}

// Merges all requests made before the event loop runs again: five changes in a row set one timer
// and cause one rebuild.
void BookingApprovalQueueSheet::requestRebuild() {
    if (m_rebuildPending) return;
    m_rebuildPending = true;
    QPointer<BookingApprovalQueueSheet> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self) return;
        // Cleared before the rebuild, so that a change arriving during it can schedule another
        // one.
        self->m_rebuildPending = false;
        self->rebuild();
    });
}

// Replaces the whole body with fresh cards. Nothing may be remembered in a card's widgets, because
// they do not survive this; state that has to last, such as m_busyIds, belongs to the sheet.
void BookingApprovalQueueSheet::rebuild() {
    // The old body is taken out of the layout and hidden immediately, so it never shows beside the
    // new one. Its deletion waits for the event loop, which lets a handler still running in one of
    // its widgets finish.
    if (m_body) {
        m_list->removeWidget(m_body);
        m_body->hide();
        m_body->deleteLater();
    }
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("approvalQueueBody"));
    auto *v = new QVBoxLayout(body);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(10);
    const QList<ApprovalEntry> entries = pendingApprovalEntries(m_listener, m_type);
    if (entries.isEmpty()) {
        auto *empty = plainLabel(isHealth() ? QStringLiteral("Nema medicinskih kartona za odobravanje.")
                                            : QStringLiteral("Nema konsultacija za odobravanje."),
                                 QStringLiteral("approvalQueueEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        // Stretches above and below centre the message; with cards, the single stretch after them
        // keeps them at the top.
        v->addStretch(1);
        v->addWidget(empty);
        v->addStretch(1);
    } else {
        for (const ApprovalEntry &e : entries) v->addWidget(card(e.first, e.second));
        v->addStretch(1);
    }
    m_body = body;
    m_list->addWidget(body, 1);
    emit rebuilt();
}

// Builds one card from the data as it is at this rebuild. Lines whose text is empty are left out
// entirely, so a card with little data has no gaps.
QWidget *BookingApprovalQueueSheet::card(const QString &id, const QVariantMap &data) {
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("approvalCard_") + id);
    card->setFrameShape(QFrame::StyledPanel);
    platform::setRole(card, QStringLiteral("approvalCard"));
    auto *v = new QVBoxLayout(card);
    v->setContentsMargins(14, 12, 14, 12);
    v->setSpacing(6);
    const QString client = approvalClientText(data);
    v->addWidget(plainLabel(client, QStringLiteral("approvalClient"), QStringLiteral("sectionCardTitle")));
    // Date and employee share one line. Collecting them first puts the separator only between
    // parts that exist.
    QStringList when;
    const QString dateTime = approvalDateTimeLabel(data);
    if (!dateTime.isEmpty()) when << dateTime;
    const QVariant employeeValue = data.value(QStringLiteral("employeeName"));
    const QString employee = base::isNone(employeeValue) ? QString() : base::textForm(employeeValue).trimmed();
    if (!employee.isEmpty()) when << employee;
    if (!when.isEmpty()) v->addWidget(plainLabel(when.join(QString::fromUtf8(" • ")), QStringLiteral("approvalWhen")));
    const QString services = approvalServicesLabel(data);
    if (!services.isEmpty()) v->addWidget(plainLabel(services, QStringLiteral("approvalServices")));
    const QString technical = approvalTechnicalContextLabel(data);
    if (!technical.isEmpty()) v->addWidget(plainLabel(technical, QStringLiteral("approvalTechnical")));
    const QString context = approvalContextLabel(data, isHealth());
    if (!context.isEmpty()) v->addWidget(plainLabel(context, QStringLiteral("approvalContext")));
    const QVariant notesValue = data.value(QStringLiteral("notes"));
    const QString notes = base::isNone(notesValue) ? QString() : base::textForm(notesValue).trimmed();
    if (!notes.isEmpty())
        v->addWidget(plainLabel(QStringLiteral("Napomena: ") + notes, QStringLiteral("approvalNotes")));
    // The answers are not part of the reservation's data, so each health card loads them
    // separately by reservation id, and the card appears before they arrive.
    if (isHealth()) v->addWidget(new HealthCardAnswers(m_app, m_business, id));
    QPointer<BookingApprovalQueueSheet> self(this);
    // The chat button exists only for reservations whose "chat" field is true.
    if (base::isTrue(data.value(QStringLiteral("chat")))) {
        auto *chat =
            new QPushButton(platform::materialIcon(QStringLiteral("chat_bubble_outline")), QStringLiteral("Chat"));
        chat->setObjectName(QStringLiteral("approvalChat"));
        chat->setFlat(true);
        chat->setProperty("zdVariant", QStringLiteral("quiet"));
        // The request is filled now and copied into the handler, so the chat opens with the title,
        // subtitle and data that this card was built from.
        OwnerChatSheetRequest request;
        request.reservationPath = base::BusinessDocs::reservation(m_business, id);
        request.title = client;
        request.subtitle = dateTime;
        request.ownerUnread = 0;
        request.reservationData = data;
        request.dense = false;
        connect(chat, &QPushButton::clicked, this, [self, request] {
            if (self)
                platform::startDetached(OwnerReservationChatSheet::open(self->m_app, self, request),
                                        QStringLiteral("Open the booking request chat"));
        });
        v->addWidget(chat, 0, Qt::AlignLeft);
    }
    // Read from the sheet's set and not from the old buttons, so a card rebuilt while its decision
    // is being sent comes back disabled and cannot be submitted twice.
    const bool busy = m_busyIds.contains(id);
    auto *row = new QHBoxLayout;
    auto *reject = new QPushButton(QStringLiteral("Odbij"));
    reject->setObjectName(QStringLiteral("approvalReject"));
    platform::setRole(reject, QStringLiteral("approvalReject"));
    auto *approve = new QPushButton(QStringLiteral("Odobri"));
    approve->setObjectName(QStringLiteral("approvalApprove"));
    platform::setRole(approve, QStringLiteral("approvalApprove"));
    reject->setEnabled(!busy);
    approve->setEnabled(!busy);
    if (busy) platform::setButtonBusy(approve, true);
    // review() rebuilds the cards and thereby discards this button, so it is started from the
    // event loop after the click has been fully handled. The approve button does the same.
    connect(reject, &QPushButton::clicked, this, [self, id] {
        QTimer::singleShot(0, self, [self, id] {
            if (self) platform::startDetached(self->review(id, false), QStringLiteral("Reviewing a booking request"));
        });
    });
    connect(approve, &QPushButton::clicked, this, [self, id] {
        QTimer::singleShot(0, self, [self, id] {
            if (self) platform::startDetached(self->review(id, true), QStringLiteral("Reviewing a booking request"));
        });
    });
    row->addWidget(reject, 1);
    row->addWidget(approve, 1);
    v->addLayout(row);
    return card;
}

// Gives the trimmed reason, or nullopt when the dialog is left without one; an empty reason is
// never returned.
QCoro::Task<std::optional<QString>> BookingApprovalQueueSheet::askRejectReason() {
    auto *content = new QWidget;
    auto *v = new QVBoxLayout(content);
    v->setContentsMargins(0, 0, 0, 0);
    auto *field = new QPlainTextEdit;
    field->setObjectName(QStringLiteral("rejectReasonField"));
    field->setPlaceholderText(QString::fromUtf8("Napišite razlog koji će biti sačuvan uz zahtjev."));
    field->setFixedHeight(field->fontMetrics().lineSpacing() * 3 + 16);
    auto *counter = plainLabel(QStringLiteral("0/500"), QStringLiteral("rejectReasonCounter"));
    counter->setAlignment(Qt::AlignRight);
    // Limits the text to 500 UTF-16 units by cutting off its end, also when the insertion was in
    // the middle. setPlainText() triggers this handler again, but the nested call finds exactly
    // 500 and stops there: pasting 520 characters leaves 500 and the counter at "500/500".
    QObject::connect(field, &QPlainTextEdit::textChanged, field, [field, counter] {
        QString t = field->toPlainText();
        if (t.size() > 500) {
            t.truncate(500);
            field->setPlainText(t);
            field->moveCursor(QTextCursor::End);
        }
        counter->setText(QString::number(t.size()) + QStringLiteral("/500"));
    });
    v->addWidget(field);
    v->addWidget(counter);
    auto *frame = new platform::DialogFrame(QStringLiteral("Razlog odbijanja"), content);
    frame->setObjectName(QStringLiteral("rejectReasonDialog"));
    // Cancelling closes with an invalid value, which the type check further down turns into
    // nullopt.
    frame->addAction(QStringLiteral("cancel"), QStringLiteral("Odustani"), QVariant());
    frame->addButton(
        QStringLiteral("reject"), QStringLiteral("Odbij"),
        [frame, field] {
            // A reason of spaces only counts as none: the button then does nothing and the dialog
            // stays open.
            const QString reason = field->toPlainText().trimmed();
            if (!reason.isEmpty()) platform::ModalOverlay::closeOverlayOf(frame, reason);
        },
        platform::DialogFrame::Look::Filled);
    // The dialog is not on screen yet at this point, so the focus is set once the event loop runs.
    QTimer::singleShot(0, field, [field] { field->setFocus(); });
    const platform::ModalOptions options = platform::ModalOptions::dialog();
    auto dialog = platform::showDialogFrame(this, frame, options);
    const QVariant answer = co_await std::move(dialog);
    // Only a string is accepted as a reason. Any other result, such as the invalid value from
    // cancelling, becomes empty and ends as nullopt.
    const QString reason = answer.typeId() == QMetaType::QString ? answer.toString().trimmed() : QString();
    if (reason.isEmpty()) co_return std::nullopt;
    co_return reason;
}

// Carries one decision through from question to message. The id is taken by value because the card
// and its click handler may be gone before the coroutine ends.
QCoro::Task<> BookingApprovalQueueSheet::review(QString reservationId, bool approve) {
    QPointer<BookingApprovalQueueSheet> self(this);
    QString reason;
    if (!approve) {
        auto asking = askRejectReason();
        const std::optional<QString> given = co_await std::move(asking);
        // Nothing has been marked busy so far, so backing out of the question leaves the card as
        // it was.
        if (!self || !given) co_return;
        reason = *given;
    }
    // The id must be in the set before rebuild(), since card() reads it there to disable the
    // buttons and show progress.
    m_busyIds.insert(reservationId);
    rebuild();
    // Copies and the mutations object live in the coroutine's frame, so they remain valid during
    // the request even if the sheet is closed meanwhile.
    const base::BusinessPath business = m_business;
    const QString type = m_type;
    const OwnerReservationServerMutations mutations;
    auto reviewing = mutations.reviewBookingApproval(approve, business, reason, type, reservationId);
    // A failure comes back as text to display, and nullopt means success, so the clean-up below
    // runs in both cases.
    const std::optional<QString> failure =
        co_await platform::failureOf(std::move(reviewing), platform::FailureText::Message);
    // When the sheet has been closed, the decision has still been sent, but there is nothing left
    // to update or to show a message on.
    if (!self) co_return;
    platform::Snackbar::show(
        this,
        failure ? *failure : (approve ? QStringLiteral("Zahtjev je odobren.") : QStringLiteral("Zahtjev je odbijen.")));
    // Released on success and on failure, so a refused decision can be tried again. Whether the
    // card disappears depends on the listener's data, not on this result: it stays until the
    // reservation no longer counts as pending there.
    m_busyIds.remove(reservationId);
    rebuild();
}

}  // namespace detail

}  // namespace calendar
