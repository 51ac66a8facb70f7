/*
 * Shows one reservation's chat: header, consultation actions, message list and composer.
 * Reservation data enters through the constructor or updateView and passes through
 * applyReservationData, which parses the messages and remakes only the parts that changed. User
 * actions run as coroutines that call the server and do not edit the message list themselves; it
 * changes when new data is applied. Two flags guard them: m_sending for the composer and m_busy
 * for changes to the consultation. Because the view can be destroyed during any wait, the
 * coroutines hold a QPointer to it and check that before they touch members again.
 */
#include "features/calendar/chat/owner_reservation_chat_view.h"

#include "core/app_context.h"
#include "core/media/r2_media_service.h"
#include "features/calendar/chat/owner_chat_bubbles.h"
#include "features/calendar/chat/owner_chat_client_page.h"
#include "features/calendar/chat/owner_chat_consultation.h"
#include "features/calendar/chat/owner_chat_send_pipeline.h"
#include "features/calendar/chat/owner_reservation_chat_sender.h"
#include "l10n/app_localizations.h"
#include "platform/net/backend_settings.h"
#include "platform/tasks/task_failures.h"
#include "platform/ui/controls.h"
#include "platform/ui/decorations.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/icon.h"
#include "platform/ui/modal_overlay.h"
#include "platform/ui/navigator.h"
#include "platform/ui/snackbar.h"
#include "platform/ui/theme_tokens.h"
#include "shared/base/app_error.h"

#include <QtCore/QEasingCurve>
#include <QtCore/QPropertyAnimation>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace calendar {

namespace {

// What a failure that is no std::exception reads as.
QString unknownError() { return QStringLiteral("Exception: unknown error"); }

// The picture the owner picks, prepared for the chat; none when nothing was picked or the view
// went meanwhile.
QCoro::Task<std::optional<core::PreparedUploadImage>> pickChatImage(QPointer<QWidget> view) {
    // Ends in one of three ways: a prepared picture, none without any message, or an exception
    // that pickImage turns into a snackbar.
    auto picking = core::ImageUtils::pickSingleFromGallery(view.data());
    const std::optional<QString> path = co_await std::move(picking);
    // The gallery can stay open for long, so the view is checked before the costlier preparation
    // starts.
    if (!view || !path) co_return std::nullopt;
    const QString chosen = *path;
    core::PreparedUploadImage image = co_await core::ImageUtils::prepareGalleryUploadImage(chosen, 72);
    if (image.bytes.isEmpty()) throw base::AppError::exception(QStringLiteral("Image compression failed"));
    co_return std::optional<core::PreparedUploadImage>(std::move(image));
}

// The read mark is a courtesy to the counters: its failure is not the owner's concern.
QCoro::Task<void> markReadQuietly(QString path) {
    try {
        co_await OwnerReservationChatSender::markRead(path);
    } catch (...) {
    }
}

QFrame *divider() {
    auto *line = new QFrame;
    line->setFixedHeight(1);
    platform::setRole(line, QStringLiteral("divider"));
    return line;
}

// Enter sends, Shift+Enter breaks the line.
class EnterSends : public QObject {
public:
    // The filter is a child of the input, so it lives exactly as long as the widget it is
    // installed on needs it.
    EnterSends(QTextEdit *input, std::function<void()> onSend) : QObject(input), m_onSend(std::move(onSend)) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() != QEvent::KeyPress) return false;
        auto *key = static_cast<QKeyEvent *>(event);
        // Key_Return is the main key and Key_Enter the one on the keypad. Returning true swallows
        // the key press, so the input does not also insert a line break; with Shift the event
        // passes through and does.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !(key->modifiers() & Qt::ShiftModifier)) {
            m_onSend();
            return true;
        }
        return false;
    }

private:
    std::function<void()> m_onSend;
};

// The look chooses both the icon colour and the style role: "filled" needs the colour that reads
// on the primary one, and a value other than "filled" or "outlined" ends as the text look. The
// button has no parent until the caller adds it to a layout.
QPushButton *rowButton(const QString &name, const QString &text, const QString &icon, const QString &look) {
    const platform::ThemeTokens &t = platform::ThemeTokens::current();
    auto *b = new QPushButton(text);
    b->setObjectName(name);
    b->setCursor(Qt::PointingHandCursor);
    QColor iconColor = look == QLatin1String("filled") ? t.onPrimary : t.primary;
    b->setIcon(platform::materialIcon(icon, iconColor));
    b->setIconSize(QSize(18, 18));
    platform::setRole(b, look == QLatin1String("filled")     ? QStringLiteral("chatFilledButton")
                         : look == QLatin1String("outlined") ? QStringLiteral("chatOutlinedButton")
                                                             : QStringLiteral("chatTextButton"));
    return b;
}

}  // namespace

OwnerReservationChatView::OwnerReservationChatView(core::AppContext &context, OwnerReservationChatViewSpec spec,
                                                   QWidget *parent)
    : QWidget(parent), m_context(context), m_spec(std::move(spec)) {
    setObjectName(QStringLiteral("ownerReservationChatView"));
    // The widgets must exist before applyReservationData fills them at the end of this
    // constructor.
    build();
    if (m_spec.ownerUnread > 0) {
        QPointer<OwnerReservationChatView> self(this);
        // Deferred to the event loop, so no server call starts while the object is still being
        // constructed.
        QTimer::singleShot(0, this, [self] {
            if (self) self->markAsRead();
        });
    }
    applyReservationData(m_spec.reservationData);
}

OwnerReservationChatView::~OwnerReservationChatView() = default;

bool OwnerReservationChatView::english() const { return m_context.localizations()->isEnglish(); }

QString OwnerReservationChatView::errorPrefix() const {
    return english() ? QStringLiteral("Error: ") : QString::fromUtf8("Greška: ");
}

void OwnerReservationChatView::showSnack(const QString &text) { platform::Snackbar::show(this, text); }

// Falls back to the data in the spec while nothing has been applied, or when the applied map was
// empty.
QVariantMap OwnerReservationChatView::currentData() const { return m_data.isEmpty() ? m_spec.reservationData : m_data; }

void OwnerReservationChatView::build() {
    const platform::ThemeTokens &t = platform::ThemeTokens::current();
    const bool en = english();
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("chatHeader"));
    auto *hh = new QHBoxLayout(header);
    hh->setContentsMargins(16, 12, 8, 10);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    m_title = new QLabel;
    m_title->setObjectName(QStringLiteral("chatTitle"));
    QFont tf = m_title->font();
    tf.setPixelSize(platform::ThemeTokens::current().dialogTitlePixelSize);
    tf.setBold(true);
    m_title->setFont(tf);
    m_subtitle = new QLabel;
    m_subtitle->setObjectName(QStringLiteral("chatSubtitle"));
    QFont sf = m_subtitle->font();
    sf.setPixelSize(platform::ThemeTokens::current().smallPixelSize);
    m_subtitle->setFont(sf);
    platform::setRole(m_subtitle, QStringLiteral("subtitle"));
    titles->addWidget(m_title);
    titles->addWidget(m_subtitle);
    hh->addLayout(titles, 1);
    m_close = new QToolButton;
    m_close->setObjectName(QStringLiteral("chatCloseButton"));
    m_close->setIcon(platform::materialIcon(QStringLiteral("close")));
    m_close->setIconSize(QSize(22, 22));
    m_close->setAutoRaise(true);
    // The callback is looked up in m_spec at the moment of the click, so a spec set later by
    // updateView takes effect without a new connection.
    connect(m_close, &QToolButton::clicked, this, [this] {
        if (m_spec.onClose) m_spec.onClose();
    });
    hh->addWidget(m_close, 0, Qt::AlignTop);
    v->addWidget(header);

    m_consultationRow = new QWidget;
    m_consultationRow->setObjectName(QStringLiteral("chatConsultationRow"));
    m_consultationLayout = new QVBoxLayout(m_consultationRow);
    m_consultationLayout->setContentsMargins(0, 0, 0, 0);
    m_consultationLayout->setSpacing(0);
    v->addWidget(m_consultationRow);
    v->addWidget(divider());

    m_area = new QStackedWidget;
    m_area->setObjectName(QStringLiteral("chatMessageArea"));
    auto *empty = new QLabel(en ? QStringLiteral("No messages.") : QStringLiteral("Nema poruka."));
    empty->setObjectName(QStringLiteral("chatEmpty"));
    empty->setAlignment(Qt::AlignCenter);
    platform::setRole(empty, QStringLiteral("subtitle"));
    // The order of adding matters: the empty notice is page 0 and the scroll area page 1, the
    // indexes rebuildList switches between.
    m_area->addWidget(empty);
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("chatMessageList"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    platform::setRole(m_scroll, QStringLiteral("clear"));
    m_area->addWidget(m_scroll);
    QScrollBar *bar = m_scroll->verticalScrollBar();
    // New or growing rows change the range after layout. While m_atEnd holds, the bar is moved to
    // the new maximum, so a reader at the end stays there; a reader further up is not moved.
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int max) {
        if (m_atEnd) bar->setValue(max);
    });
    // Only a drag by the user emits sliderMoved, so programmatic scrolling does not alter the
    // flag. Four pixels of slack count as the end: with a maximum of 1000, a value of 996 is still
    // at the end and 995 is not.
    connect(bar, &QScrollBar::sliderMoved, this, [this, bar](int value) { m_atEnd = value >= bar->maximum() - 4; });
    connect(bar, &QScrollBar::actionTriggered, this, [this, bar] {
        // Qt emits actionTriggered before the bar's value is updated, so the position is read one
        // turn of the event loop later.
        QTimer::singleShot(0, this, [this, bar] { m_atEnd = bar->value() >= bar->maximum() - 4; });
    });
    v->addWidget(m_area, 1);

    auto *composer = new QWidget;
    composer->setObjectName(QStringLiteral("chatComposer"));
    auto *cv = new QVBoxLayout(composer);
    cv->setContentsMargins(12, 8, 12, 12);
    cv->setSpacing(8);
    m_pendingBox = new QWidget;
    m_pendingBox->setObjectName(QStringLiteral("chatPendingImage"));
    m_pendingBox->setFixedSize(92, 92);
    m_pendingThumb = new QLabel(m_pendingBox);
    m_pendingThumb->setObjectName(QStringLiteral("chatPendingThumb"));
    m_pendingThumb->setGeometry(0, 0, 92, 92);
    auto *remove = new QToolButton(m_pendingBox);
    remove->setObjectName(QStringLiteral("chatPendingRemove"));
    remove->setIcon(platform::materialIcon(QStringLiteral("close"), platform::ThemeTokens::current().onMediaBackdrop));
    remove->setIconSize(QSize(14, 14));
    remove->setFixedSize(22, 22);
    remove->move(92 - 24, 2);
    platform::setRole(remove, QStringLiteral("chatRemoveImage"));
    // Only the composer lets go of the picture; nothing has been uploaded before send.
    connect(remove, &QToolButton::clicked, this, [this] { clearPendingImage(); });
    m_pendingBox->hide();
    cv->addWidget(m_pendingBox);

    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    m_imageButton = new QToolButton;
    m_imageButton->setObjectName(QStringLiteral("chatImageButton"));
    m_imageButton->setIcon(platform::materialIcon(QStringLiteral("photo")));
    m_imageButton->setIconSize(QSize(24, 24));
    m_imageButton->setAutoRaise(true);
    connect(m_imageButton, &QToolButton::clicked, this,
            [this] { platform::startDetached(pickImage(), QStringLiteral("Pick image")); });
    row->addWidget(m_imageButton, 0, Qt::AlignBottom);
    m_input = new QTextEdit;
    m_input->setObjectName(QStringLiteral("chatInput"));
    m_input->setAcceptRichText(false);
    m_input->setTabChangesFocus(true);
    m_input->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    platform::setRole(m_input, QStringLiteral("chatInput"));
    // The task send returns is dropped. A QCoro task starts at once and runs on without its task
    // object, and send guards itself against a second start.
    m_input->installEventFilter(new EnterSends(m_input, [this] { send(); }));
    // One line that grows to four.
    const auto fit = [this] {
        const int line = m_input->fontMetrics().lineSpacing();
        // The document height includes its margins, and the cast drops that remainder. With 20
        // pixel lines a document 48 pixels high gives 2 lines and a field height of 2 * 20 + 22 =
        // 62; from four lines on it stays at 102 and scrolls. The inner max prevents a division by
        // zero.
        const int lines = std::clamp(int(m_input->document()->size().height() / std::max(line, 1)), 1, 4);
        m_input->setFixedHeight(lines * line + 22);
    };
    connect(m_input, &QTextEdit::textChanged, this, fit);
    // textChanged has not fired yet for the empty input, so the first height is set by hand.
    fit();
    row->addWidget(m_input, 1);
    m_sendButton = new QPushButton;
    m_sendButton->setObjectName(QStringLiteral("chatSendButton"));
    m_sendButton->setIcon(platform::materialIcon(QStringLiteral("send"), t.onPrimary));
    m_sendButton->setIconSize(QSize(20, 20));
    m_sendButton->setFixedSize(44, 44);
    platform::setRole(m_sendButton, QStringLiteral("chatSend"));
    connect(m_sendButton, &QPushButton::clicked, this, [this] { send(); });
    row->addWidget(m_sendButton, 0, Qt::AlignBottom);
    cv->addLayout(row);
    v->addWidget(composer);

    m_title->setText(m_spec.title);
    refreshComposer();
}

// Brings every composer and header widget in line with m_spec, m_sending and m_pendingImage. Code
// that changes one of these calls this afterwards; the widgets are not updated in any other way.
void OwnerReservationChatView::refreshComposer() {
    // Before the first layout the label has no meaningful width, so at least 200 pixels are
    // assumed. The text is cut from m_spec.title, not from the label, so repeated calls do not
    // shorten an already shortened title; the tooltip keeps it whole.
    m_title->setText(m_title->fontMetrics().elidedText(m_spec.title, Qt::ElideRight, std::max(m_title->width(), 200)));
    m_title->setToolTip(m_spec.title);
    const QString subtitle = m_spec.subtitle.trimmed();
    m_subtitle->setText(m_spec.subtitle);
    m_subtitle->setVisible(!subtitle.isEmpty());
    // The button needs both a view that is not embedded and a callback, since without one a click
    // would do nothing.
    m_close->setVisible(!m_spec.embedded && bool(m_spec.onClose));
    m_imageButton->setEnabled(!m_sending);
    m_sendButton->setEnabled(!m_sending);
    platform::setButtonBusy(m_sendButton, m_sending);
    m_pendingBox->setVisible(m_pendingImage.has_value());
    m_input->setPlaceholderText(
        m_pendingImage ? QStringLiteral("Add a caption (optional)…")
                       : (english() ? QStringLiteral("Write a message…") : QString::fromUtf8("Napiši poruku…")));
}

void OwnerReservationChatView::updateView(OwnerReservationChatViewSpec spec) {
    // Compared before the move below replaces the old spec.
    const bool otherChat = spec.reservationPath != m_spec.reservationPath;
    m_spec = std::move(spec);
    // For the same reservation this state is kept, so an update of its data neither jumps to the
    // end again nor marks it read again. For another one the count returns to 0 and the next
    // messages count as a first display.
    if (otherChat) {
        m_didInitialScroll = false;
        m_lastMessageCount = 0;
        m_data.clear();
        // A view reused for another reservation marks that one's unread messages too.
        if (m_spec.ownerUnread > 0) {
            QPointer<OwnerReservationChatView> self(this);
            QTimer::singleShot(0, this, [self] {
                if (self) self->markAsRead();
            });
        }
    }
    // Runs for the same chat too, because title, subtitle or the close callback may differ in the
    // new spec.
    refreshComposer();
    applyReservationData(m_spec.reservationData);
}

void OwnerReservationChatView::markAsRead() {
    // The path and count are read when the deferred call runs, so they belong to the spec current
    // at that time. When take refuses them, no server call is made.
    if (!m_readMark.take(m_spec.reservationPath, m_spec.ownerUnread)) return;
    platform::startDetached(markReadQuietly(m_spec.reservationPath), QStringLiteral("Marking the chat read"));
}

// The single entry for new data. The old message count is saved before it is overwritten, since
// the difference decides about scrolling, and m_data is set first because rebuildConsultationRow
// reads it.
void OwnerReservationChatView::applyReservationData(const QVariantMap &data) {
    m_data = data;
    QList<ChatMsg> next = OwnerChatMessages::read(data);
    const qsizetype previous = m_lastMessageCount;
    m_lastMessageCount = next.size();
    // The rows are made again only when what they show changed.
    const bool rowsChanged = next != m_messages;
    m_messages = std::move(next);
    rebuildConsultationRow();
    if (rowsChanged) rebuildList();
    QPointer<OwnerReservationChatView> self(this);
    // The first messages to appear are shown from the end without animation. The flag waits for a
    // list that is not empty, so a chat opened with no messages still gets this jump when its
    // first one arrives.
    if (!m_didInitialScroll && !m_messages.isEmpty()) {
        m_didInitialScroll = true;
        QTimer::singleShot(0, this, [self] {
            if (self) self->scrollToBottom(false);
        });
    } else if (m_lastMessageCount > previous) {
        // Deferred so that the new rows can be laid out and the maximum is current.
        QTimer::singleShot(0, this, [self] {
            if (!self) return;
            QScrollBar *bar = self->m_scroll->verticalScrollBar();
            // A reader of older messages is left alone. With a maximum of 1000, a value of 800 is
            // 200 away and scrolls down, while 700 is 300 away and stays.
            if (bar->maximum() - bar->value() < 240) self->scrollToBottom(true);
        });
    }
    emit applied();
}

// Builds a complete new list widget and swaps it in. The layout adds no spacing of its own,
// because the distances between bubbles come as Gap items from buildChatItems.
void OwnerReservationChatView::rebuildList() {
    m_area->setCurrentIndex(m_messages.isEmpty() ? 0 : 1);
    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("chatMessages"));
    auto *v = new QVBoxLayout(list);
    v->setContentsMargins(12, 12, 12, 12);
    v->setSpacing(0);
    const bool en = english();
    QPointer<OwnerReservationChatView> self(this);
    for (const ChatItem &item : OwnerChatMessages::buildChatItems(m_messages)) {
        switch (item.kind) {
        case ChatItem::Kind::DatePill: v->addWidget(new detail::DatePill(item.day)); break;
        case ChatItem::Kind::Gap: v->addSpacing(item.gap); break;
        case ChatItem::Kind::Message: {
            // Copied because the item list ends with this loop, while the bubble's callback keeps
            // the message for as long as the bubble exists.
            const ChatMsg message = item.message;
            v->addWidget(
                new detail::MessageBubble(message, item.isFirstInGroup, item.isLastInGroup, en, [self, message] {
                    if (self)
                        platform::startDetached(self->showMessageActions(message),
                                                QStringLiteral("Show message actions"));
                }));
            break;
        }
        }
    }
    // Takes up the spare height, so a few messages sit at the top at their natural size.
    v->addStretch();
    // The position is read before the swap, because exchanging the widget changes the bar's range
    // and can reset its value.
    const int position = m_scroll->verticalScrollBar()->value();
    // setWidget would delete the previous widget at once. Taking it out first allows a deferred
    // delete, so a bubble that is still handling an event is not destroyed under it.
    if (QWidget *old = m_scroll->takeWidget()) old->deleteLater();
    m_scroll->setWidget(list);
    m_list = list;
    // The bar limits the value to its current range. If m_atEnd is set, the rangeChanged handler
    // moves it on to the end after layout.
    m_scroll->verticalScrollBar()->setValue(position);
}

void OwnerReservationChatView::rebuildConsultationRow() {
    const bool consultation = OwnerChatMessages::isConsultation(m_data, m_spec.reservationData);
    // 0 means no row, 1 a consultation with four buttons and 2 a service on demand with a single
    // finish button.
    const int kind = !consultation ? 0 : OwnerChatMessages::isServiceOnDemand(m_data, m_spec.reservationData) ? 2 : 1;
    // The same row stays while the kind of reservation stays.
    if (kind == m_rowKind) return;
    m_rowKind = kind;
    // Later, never under the pressed button's own signal.
    while (QLayoutItem *item = m_consultationLayout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    m_consultationRow->setVisible(consultation);
    if (!consultation) return;
    auto *box = new QWidget;
    auto *h = new QHBoxLayout(box);
    h->setContentsMargins(12, 4, 12, 10);
    h->setSpacing(8);
    QList<QPushButton *> buttons;
    if (OwnerChatMessages::isServiceOnDemand(m_data, m_spec.reservationData)) {
        auto *finish = rowButton(QStringLiteral("chatFinishInquiry"), QString::fromUtf8("Završi"),
                                 QStringLiteral("check"), QStringLiteral("filled"));
        connect(finish, &QPushButton::clicked, this, [this] {
            platform::startDetached(finishServiceOnDemand(), QStringLiteral("Finish service on demand"));
        });
        buttons << finish;
    } else {
        auto *client = rowButton(QStringLiteral("chatClientButton"), QStringLiteral("Klijent"),
                                 QStringLiteral("person"), QStringLiteral("outlined"));
        connect(client, &QPushButton::clicked, this,
                [this] { platform::startDetached(openClientDetails(), QStringLiteral("Open client details")); });
        auto *card = rowButton(QStringLiteral("chatHealthCardButton"), QStringLiteral("Karton"),
                               QStringLiteral("health_and_safety"), QStringLiteral("outlined"));
        connect(card, &QPushButton::clicked, this,
                [this] { platform::startDetached(showHealthCard(), QStringLiteral("Show health card")); });
        auto *done = rowButton(QStringLiteral("chatFinishConsultation"), QString::fromUtf8("Završi"),
                               QStringLiteral("check"), QStringLiteral("filled"));
        connect(done, &QPushButton::clicked, this, [this] {
            platform::startDetached(setConsultationStatus(OwnerChatConsultation::kDone),
                                    QStringLiteral("Set consultation status"));
        });
        auto *cancel = rowButton(QStringLiteral("chatCancelConsultation"), QString::fromUtf8("Otkaži"),
                                 QStringLiteral("close"), QStringLiteral("text"));
        connect(cancel, &QPushButton::clicked, this, [this] {
            platform::startDetached(setConsultationStatus(OwnerChatConsultation::kCancelled),
                                    QStringLiteral("Set consultation status"));
        });
        buttons << client << card << done << cancel;
    }
    for (QPushButton *b : buttons) {
        // The row can be rebuilt while an action is waiting for the server, so new buttons start
        // with the current busy state.
        b->setEnabled(!m_busy);
        h->addWidget(b);
    }
    h->addStretch();
    m_consultationLayout->addWidget(box);
    m_consultationLayout->addWidget(divider());
}

// Searches the row for its buttons, so no button pointers are stored that could outlive a rebuild.
void OwnerReservationChatView::refreshConsultationButtons() {
    for (QPushButton *b : m_consultationRow->findChildren<QPushButton *>()) b->setEnabled(!m_busy);
}

void OwnerReservationChatView::scrollToBottom(bool animated) {
    QScrollBar *bar = m_scroll->verticalScrollBar();
    if (!bar) return;
    // Set before moving, so that a range that grows afterwards is followed by the rangeChanged
    // handler as well.
    m_atEnd = true;
    if (!animated) {
        bar->setValue(bar->maximum());
        return;
    }
    // With no start value set, the animation begins at the bar's current value. It frees itself
    // when it stops.
    auto *animation = new QPropertyAnimation(bar, "value", this);
    animation->setDuration(240);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->setEndValue(bar->maximum());
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// Draws the thumbnail from the bytes that will be uploaded, then stores the picture and refreshes
// the composer, which shows the box and changes the placeholder.
void OwnerReservationChatView::setPendingImage(core::PreparedUploadImage image) {
    QImage preview = QImage::fromData(image.bytes);
    if (!preview.isNull()) {
        // Cropped to fill the square, with rounded corners.
        const QImage filled = preview.scaled(92, 92, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        // Expanding makes the shorter side 92 pixels and the copy cuts the middle out of the
        // longer one: 1840 x 920 becomes 184 x 92, and the cut starts at x = (184 - 92) / 2 = 46.
        preview = filled.copy((filled.width() - 92) / 2, (filled.height() - 92) / 2, 92, 92);
        QPixmap rounded(92, 92);
        rounded.fill(Qt::transparent);
        QPainter p(&rounded);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(0, 0, 92, 92), platform::ThemeTokens::current().blockRadius,
                            platform::ThemeTokens::current().blockRadius);
        p.setClipPath(clip);
        p.drawImage(0, 0, preview);
        // Painting has to end before the pixmap is handed to the label.
        p.end();
        m_pendingThumb->setPixmap(rounded);
    }
    m_pendingImage = std::move(image);
    refreshComposer();
}

void OwnerReservationChatView::clearPendingImage() {
    if (!m_pendingImage) return;
    m_pendingImage.reset();
    m_pendingThumb->clear();
    refreshComposer();
}

QCoro::Task<void> OwnerReservationChatView::pickImage() {
    // While a send is running the choice of picture is left as it is.
    if (m_sending) co_return;
    QPointer<OwnerReservationChatView> self(this);
    auto picking = pickChatImage(this);
    const QString unknown = unknownError();
    platform::Outcome<std::optional<core::PreparedUploadImage>> picked =
        co_await platform::outcomeOf(std::move(picking), platform::FailureText::Shown, unknown);
    // Checked before the failure is shown, since the snackbar needs a living view too.
    if (!self) co_return;
    if (picked.failure) {
        showSnack(errorPrefix() + *picked.failure);
        co_return;
    }
    // The value is an optional inside an optional: the first star gives the task's result, the
    // second the picture. It is read only after the failure check, and an empty result means
    // nothing was picked, so an earlier pending picture stays.
    if (*picked.value) setPendingImage(std::move(**picked.value));
}

// The one way to send, for both the button and the Enter key. The flag is set before the first
// wait, so a second Enter during the upload returns at once.
QCoro::Task<void> OwnerReservationChatView::send() {
    const QString text = m_input->toPlainText().trimmed();
    if ((text.isEmpty() && !m_pendingImage) || m_sending) co_return;
    QPointer<OwnerReservationChatView> self(this);
    m_sending = true;
    refreshComposer();
    const OwnerChatSendPipeline pipeline{core::R2MediaService()};
    // Path and picture are copied before the wait, because updateView may replace the spec and the
    // remove button may clear the pending picture meanwhile.
    const QString path = m_spec.reservationPath;
    const std::optional<core::PreparedUploadImage> image = m_pendingImage;
    const ChatSendOutcome outcome = co_await pipeline.send(path, text, image);
    if (!self) co_return;
    // A recorded picture leaves the composer even when its caption failed: sending again would
    // record it a second time.
    if (outcome.imageRecorded) {
        m_pendingImage.reset();
        m_pendingThumb->clear();
    }
    // The text is cleared only after full success. When just the caption failed, the picture has
    // left but the text remains, and the next send delivers it as a plain message.
    if (outcome.ok()) {
        m_input->clear();
        m_input->setFocus();
        QTimer::singleShot(0, this, [self] {
            if (self) self->scrollToBottom(true);
        });
    } else {
        showSnack(errorPrefix() + outcome.error);
    }
    // Reset on success and failure alike, before refreshComposer, which enables the buttons again
    // from this flag.
    m_sending = false;
    refreshComposer();
    emit sendFinished();
}

QCoro::Task<void> OwnerReservationChatView::showMessageActions(ChatMsg message) {
    // Only the owner's own messages offer an action; for others no sheet opens.
    if (!message.isOwner()) co_return;
    QPointer<OwnerReservationChatView> self(this);
    const bool local = OwnerChatMessages::useLocalChatLabels(m_context.localizations()->localeName());
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("chatMessageActions"));
    auto *v = new QVBoxLayout(content);
    v->setContentsMargins(8, 12, 8, 12);
    auto *remove =
        new QPushButton(platform::materialIcon(QStringLiteral("delete")), OwnerChatMessages::chatDeleteLabel(local));
    remove->setObjectName(QStringLiteral("chatDeleteAction"));
    remove->setFlat(true);
    platform::setRole(remove, QStringLiteral("chatSheetAction"));
    connect(remove, &QPushButton::clicked, remove,
            [remove] { platform::ModalOverlay::closeOverlayOf(remove, QStringLiteral("delete")); });
    v->addWidget(remove);
    const QVariant choice = co_await platform::showSheet(this, content);
    // A sheet that closes with a different or empty result ends here without deleting.
    if (!self || choice.toString() != QLatin1String("delete")) co_return;
    // After the sheet has gone.
    QTimer::singleShot(0, this, [self, message] {
        if (self) platform::startDetached(self->deleteMessage(message), QStringLiteral("Delete message"));
    });
}

// Asks first and then calls the server. The bubble is not removed here; it goes when reservation
// data without the message is applied.
QCoro::Task<void> OwnerReservationChatView::deleteMessage(ChatMsg message) {
    QPointer<OwnerReservationChatView> self(this);
    const bool local = OwnerChatMessages::useLocalChatLabels(m_context.localizations()->localeName());
    const QString title = OwnerChatMessages::chatDeleteTitle(local);
    // The second argument tells whether the message carries a picture, which selects the wording
    // of the question.
    const QString body = OwnerChatMessages::chatDeleteBody(local, !message.imageUrl.isEmpty());
    const QString cancel = english() ? QStringLiteral("Cancel") : QString::fromUtf8("Otkaži");
    const QString confirm = OwnerChatMessages::chatDeleteLabel(local);
    const bool yes = co_await platform::showConfirm(this, title, body, cancel, confirm);
    if (!yes || !self) co_return;
    const QString path = m_spec.reservationPath;
    const QString id = message.id;
    auto deleting = OwnerReservationChatSender::instance().deleteMessage(path, id);
    const QString unknown = unknownError();
    const std::optional<QString> failure =
        co_await platform::failureOf(std::move(deleting), platform::FailureText::Shown, unknown);
    if (self && failure) showSnack(errorPrefix() + *failure);
}

QCoro::Task<void> OwnerReservationChatView::setConsultationStatus(QString status) {
    // The flag is shared with finishServiceOnDemand, so the two cannot run at the same time from
    // this view.
    if (m_busy) co_return;
    QPointer<OwnerReservationChatView> self(this);
    m_busy = true;
    refreshConsultationButtons();
    // A local of the coroutine, so the object stays alive in its frame while its own task is
    // awaited.
    const OwnerChatConsultation actions(m_context.firestore(), core::R2MediaService(), m_spec.reservationPath,
                                        platform::BackendSettings::mediaUrl());
    const QVariantMap data = currentData();
    auto setting = actions.setConsultationStatus(status, data);
    const QString unknown = unknownError();
    const std::optional<QString> failure =
        co_await platform::failureOf(std::move(setting), platform::FailureText::Shown, unknown);
    if (!self) co_return;
    // The buttons are released before the result is shown, so a failed change can be tried again.
    m_busy = false;
    refreshConsultationButtons();
    if (failure) {
        showSnack(QStringLiteral("Ne mogu promijeniti status konsultacije: ") + *failure);
    } else {
        showSnack(QString::fromUtf8("Status konsultacije je ažuriran."));
        // Closes only after success; on failure the chat stays open with the message.
        if (m_spec.onClose) m_spec.onClose();
    }
    // Checked again because the close callback may have ended the view.
    if (self) emit actionFinished();
}

// Only reads, so it neither takes nor respects m_busy and can be opened while a status change is
// pending.
QCoro::Task<void> OwnerReservationChatView::showHealthCard() {
    QPointer<OwnerReservationChatView> self(this);
    const OwnerChatConsultation actions(m_context.firestore(), core::R2MediaService(), m_spec.reservationPath,
                                        platform::BackendSettings::mediaUrl());
    const QVariantMap data = currentData();
    auto loading = actions.loadClientHealthCard(data);
    const QString unknown = unknownError();
    const platform::Outcome<std::optional<QVariantMap>> loaded =
        co_await platform::outcomeOf(std::move(loading), platform::FailureText::Shown, unknown);
    if (!self) co_return;
    // On failure there is no value to read, so the card stays empty and the branch below reports
    // the failure instead.
    const std::optional<QVariantMap> card = loaded.value ? *loaded.value : std::nullopt;
    if (loaded.failure) {
        showSnack(QStringLiteral("Ne mogu otvoriti zdravstveni karton: ") + *loaded.failure);
    } else if (card && !card->isEmpty()) {
        const QVariantMap shown = *card;
        co_await detail::showHealthCardDialog(this, shown);
    } else {
        showSnack(QStringLiteral("Klijent nema popunjen zdravstveni karton."));
    }
    if (self) emit actionFinished();
}

QCoro::Task<void> OwnerReservationChatView::openClientDetails() {
    const std::optional<ChatReservationIdentity> id =
        OwnerChatMessages::parseReservationIdentity(m_spec.reservationPath);
    const QString clientId = OwnerChatConsultation::clientDocId(currentData());
    const OwnerChatClientPageMaker *maker = m_context.find<OwnerChatClientPageMaker>();
    // Nothing opens without a readable path, a client id and a registered page maker; the checks
    // come before any widget is created.
    if (!id || clientId.isEmpty() || !maker || !maker->make) co_return;
    QWidget *root = platform::ModalOverlay::rootWindowOf(this);
    // Over the whole window, above the sheet; going back returns to the chat.
    auto *holder = new platform::Navigator(QStringLiteral("chatClientDetails"));
    holder->setObjectName(QStringLiteral("chatClientDetailsNavigator"));
    if (root) holder->setMinimumSize(root->size());
    // An empty page lies at the bottom, so the client page is the second one. Going back leaves a
    // count of 1, which the handler below takes as the signal to close the overlay.
    holder->push(new QWidget);
    QWidget *page = maker->make(m_context, id->business, clientId);
    holder->push(page);
    // Connected only after both pushes, because the count of 1 after the first push would
    // otherwise already ask for closing.
    connect(holder, &platform::Navigator::pagesChanged, holder, [holder] {
        if (holder->count() < 2) platform::ModalOverlay::closeOverlayOf(holder);
    });
    platform::ModalOptions options = platform::ModalOptions::fullHeightSheet();
    options.padding = 0;
    options.objectName = QStringLiteral("chatClientDetailsOverlay");
    // Together with the minimum size above this makes the page as large as the window the chat
    // lies over.
    if (root) options.width = root->width();
    co_await platform::showSheet(this, holder, options);
}

QCoro::Task<void> OwnerReservationChatView::finishServiceOnDemand() {
    if (m_busy) co_return;
    QPointer<OwnerReservationChatView> self(this);
    m_busy = true;
    refreshConsultationButtons();
    const OwnerChatConsultation actions(m_context.firestore(), core::R2MediaService(), m_spec.reservationPath,
                                        platform::BackendSettings::mediaUrl());
    auto finishing = actions.finishServiceOnDemand();
    const QString unknown = unknownError();
    const platform::Outcome<bool> finished =
        co_await platform::outcomeOf(std::move(finishing), platform::FailureText::Shown, unknown);
    if (!self) co_return;
    m_busy = false;
    refreshConsultationButtons();
    if (finished.failure) {
        showSnack(QString::fromUtf8("Ne mogu završiti upit: ") + *finished.failure);
    } else {
        // A result of false is no failure: the notice is left out, but the chat closes in both
        // cases.
        if (*finished.value) showSnack(QString::fromUtf8("Upit je završen i obrisan."));
        if (m_spec.onClose) m_spec.onClose();
    }
    // The signal is sent after success and failure alike, provided the view is still there after
    // the close callback.
    if (self) emit actionFinished();
}

}  // namespace calendar
