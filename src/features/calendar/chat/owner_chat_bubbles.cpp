/*
 * Widgets of the owner's chat: the day pill, the message bubble with its tail and photo, the
 * full-window photo viewer and the health card dialog. Photos load in detached coroutines that
 * report to finish(), which stores the result and repaints. A bubble watches its own children
 * through an event filter, both to time a long press and to redo its widths and tail position
 * after a layout change. A tap on its photo opens the viewer in a modal overlay.
 */
#include "features/calendar/chat/owner_chat_bubbles.h"

#include "platform/tasks/task_failures.h"
#include "platform/ui/controls.h"
#include "platform/ui/decorations.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/icon.h"
#include "platform/ui/image_loader.h"
#include "platform/ui/modal_overlay.h"
#include "platform/ui/theme_tokens.h"

#include <QtWidgets/QStyle>

#include <QtCore/QTimer>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace calendar::detail {

namespace {

// A default-constructed QColor is invalid, so a theme colour that was not set gives way to the
// fallback.
QColor orFallback(const QColor &c, const QColor &fallback) { return c.isValid() ? c : fallback; }

// A label in a colour of the chat ("zdTone": a token's name, or the text on the owner's bubble).
QLabel *label(const QString &text, const QString &tone, int size, int weight, const QString &name = {}) {
    auto *l = new QLabel(text);
    if (!name.isEmpty()) l->setObjectName(name);
    QFont f = l->font();
    f.setPixelSize(size);
    f.setWeight(QFont::Weight(weight));
    l->setFont(f);
    l->setProperty("zdTone", tone);
    // Style rules that select on a property are matched when the widget is polished, so a tone set
    // afterwards shows only after polishing again.
    l->style()->unpolish(l);
    l->style()->polish(l);
    return l;
}

// The triangle as its own small widget beside the bubble.
class BubbleTail : public QWidget {
public:
    BubbleTail(BubbleTailPainter painter, QWidget *parent) : QWidget(parent), m_painter(std::move(painter)) {
        setObjectName(QStringLiteral("bubbleTail"));
        setFixedSize(10, 10);
        // The tail overlaps the bubble's edge; presses on it go to the widget beneath, so they
        // still count for the bubble.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        m_painter.paint(p, QSizeF(size()));
    }

private:
    BubbleTailPainter m_painter;
};

}  // namespace

// The triangle points away from the bubble: at 10 x 10 the owner's runs (0,0), (10,5), (0,10),
// with its tip to the right, and the client's is the mirror image.
void BubbleTailPainter::paint(QPainter &painter, const QSizeF &size) const {
    const double w = size.width();
    const double h = size.height();
    QPainterPath path;
    if (isOwner) {
        path.moveTo(0, 0);
        path.lineTo(w, h / 2);
        path.lineTo(0, h);
    } else {
        path.moveTo(w, 0);
        path.lineTo(0, h / 2);
        path.lineTo(w, h);
    }
    path.closeSubpath();
    painter.fillPath(path, fillColor);
    // Drawn after the fill so that the fill does not cover the inner half of the line. Without a
    // border colour there is no outline.
    if (borderColor) {
        painter.setPen(QPen(*borderColor, 1));
        painter.drawPath(path);
    }
}

bool BubbleTailPainter::shouldRepaint(const BubbleTailPainter &old) const {
    return old.fillColor != fillColor || old.isOwner != isOwner || old.borderColor != borderColor;
}

// Equal stretches on both sides keep the pill centred at its natural width. The date has the same
// form in both languages: 5 March 2024 gives "05.03.2024".
DatePill::DatePill(const QDate &day, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("chatDatePill"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto *pill = new QFrame;
    pill->setObjectName(QStringLiteral("chatDatePillBox"));
    platform::setRole(pill, QStringLiteral("chatDatePill"));
    auto *inner = new QHBoxLayout(pill);
    inner->setContentsMargins(12, 6, 12, 6);
    m_label = label(day.toString(QStringLiteral("dd.MM.yyyy")), QStringLiteral("onSurfaceVariant"), 12, QFont::Bold,
                    QStringLiteral("chatDatePillText"));
    inner->addWidget(m_label);
    row->addStretch();
    row->addWidget(pill);
    row->addStretch();
}

QString DatePill::text() const { return m_label->text(); }

namespace {

// A free function with a QPointer, because the widget may be deleted while the load is pending:
// the pointer is then null and the result is dropped. The URL is taken by value so that it lives
// in the coroutine's frame across the wait.
QCoro::Task<void> loadInto(QPointer<ChatInlineImage> target, QString url,
                           std::function<void(ChatInlineImage *, std::optional<QImage>)> done) {
    std::optional<QImage> image = co_await platform::ImageLoader::load(url);
    if (target) done(target, std::move(image));
}

QCoro::Task<void> loadViewer(QPointer<ChatImageViewer> target, QString url,
                             std::function<void(ChatImageViewer *, std::optional<QImage>)> done) {
    std::optional<QImage> image = co_await platform::ImageLoader::load(url);
    if (target) done(target, std::move(image));
}

}  // namespace

ChatInlineImage::ChatInlineImage(QString imageUrl, int maxWidth, int maxHeight, QColor iconColor, QWidget *parent)
    : QWidget(parent),
      m_url(std::move(imageUrl)),
      m_maxWidth(maxWidth),
      m_maxHeight(maxHeight),
      m_iconColor(iconColor) {
    setObjectName(QStringLiteral("chatInlineImage"));
    setCursor(Qt::PointingHandCursor);
    m_spinner = new platform::CircularProgress(24, this);
    m_broken = new platform::Icon(QStringLiteral("broken_image"), 28, this);
    m_broken->setObjectName(QStringLiteral("chatInlineImageBroken"));
    m_broken->setColor(m_iconColor);
    m_broken->hide();
    // The size is fixed before the photo arrives and does not depend on it, so the messages around
    // it do not jump when loading ends.
    setFixedSize(sizeHint());
    auto done = [](ChatInlineImage *self, std::optional<QImage> image) { self->finish(std::move(image)); };
    platform::startDetached(loadInto(QPointer<ChatInlineImage>(this), m_url, done),
                            QStringLiteral("Loading a chat image"));
}

// Widths of zero, as from a row not laid out yet, are ignored. The test for an unchanged value
// also ends the round in which a new size triggers another layout pass of the bubble.
void ChatInlineImage::setMaxWidth(int maxWidth) {
    if (maxWidth == m_maxWidth || maxWidth <= 0) return;
    m_maxWidth = maxWidth;
    setFixedSize(sizeHint());
}

// Limits of 240 and 260 give 240 x 180. With a width limit of 400 the height of 300 is too much,
// so it becomes 260 and the width 346. The result is at least 40 x 30.
QSize ChatInlineImage::sizeHint() const {
    // 4:3, at most maxWidth wide and maxHeight high.
    int w = m_maxWidth;
    int h = int(w * 3.0 / 4.0);
    if (h > m_maxHeight) {
        h = m_maxHeight;
        w = int(h * 4.0 / 3.0);
    }
    return QSize(std::max(w, 40), std::max(h, 30));
}

// An empty optional means that the load failed; the spinner goes in either case.
void ChatInlineImage::finish(std::optional<QImage> image) {
    m_spinner->hide();
    if (image) {
        m_image = std::move(*image);
        m_state = State::Loaded;
    } else {
        m_state = State::Failed;
        m_broken->show();
    }
    update();
}

void ChatInlineImage::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), platform::ThemeTokens::current().blockRadius,
                        platform::ThemeTokens::current().blockRadius);
    // Rounds the corners of the photo and of the placeholder alike.
    p.setClipPath(clip);
    if (m_state == State::Loaded) {
        // The whole photo is shown, uncropped and centred: a square one in a 240 x 180 box becomes
        // 180 x 180 with 30 pixels free on each side.
        const QSize fitted = m_image.size().scaled(size(), Qt::KeepAspectRatio);
        const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
        p.drawImage(target, m_image);
    } else {
        // The tint is stronger after a failure than while loading.
        p.fillRect(rect(), platform::ThemeTokens::withAlpha(platform::ThemeTokens::current().shadow,
                                                            m_state == State::Failed ? 31 / 255.0 : 15 / 255.0));
    }
    m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
    m_broken->move((width() - m_broken->width()) / 2, (height() - m_broken->height()) / 2);
}

// A release outside the widget does not count, so a press can be cancelled by dragging away. The
// release that ends a long press does emit the signal; MessageBubble filters that one out.
void ChatInlineImage::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->pos())) emit tapped();
}

ChatImageViewer::ChatImageViewer(QString imageUrl, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("chatImageViewer"));
    setAttribute(Qt::WA_TranslucentBackground);
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("chatImageViewerClose"));
    close->setIcon(platform::materialIcon(QStringLiteral("close"), platform::ThemeTokens::current().onMediaBackdrop));
    close->setIconSize(QSize(22, 22));
    close->setFixedSize(40, 40);
    platform::setRole(close, QStringLiteral("chatViewerClose"));
    connect(close, &QToolButton::clicked, this, [this] { platform::ModalOverlay::closeOverlayOf(this); });
    m_close = close;
    m_spinner = new platform::CircularProgress(32, this);
    m_spinner->setColor(platform::ThemeTokens::current().onMediaBackdrop);
    auto done = [](ChatImageViewer *self, std::optional<QImage> image) { self->finish(std::move(image)); };
    platform::startDetached(loadViewer(QPointer<ChatImageViewer>(this), std::move(imageUrl), done),
                            QStringLiteral("Loading a photo"));
}

// After a failure m_image stays null and m_failed selects the error box; before either outcome
// only the backdrop and the spinner show.
void ChatImageViewer::finish(std::optional<QImage> image) {
    m_spinner->hide();
    if (image) m_image = std::move(*image);
    else m_failed = true;
    update();
}

// No layout holds these two, so they are placed by hand: at a width of 1000 the close button
// starts at x = 948, 12 pixels from the right edge.
void ChatImageViewer::resizeEvent(QResizeEvent *) {
    m_close->move(width() - 12 - m_close->width(), 12);
    m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
}

void ChatImageViewer::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // With the overlay's own dimming below, the backdrop reads as black at 88 %.
    const platform::ThemeTokens &t = platform::ThemeTokens::current();
    p.fillRect(rect(), t.mediaBackdrop);
    const QRectF area = QRectF(rect()).adjusted(24, 24, -24, -24);
    // The error box keeps its size and place whatever the zoom and the drag offset are.
    if (m_failed) {
        const QRectF box(area.center() - QPointF(160, 160), QSizeF(320, 320));
        p.setPen(Qt::NoPen);
        p.setBrush(platform::ThemeTokens::withAlpha(t.onMediaBackdrop, 20 / 255.0));
        p.drawRoundedRect(box, t.mediaRadius, t.mediaRadius);
        const QIcon broken = platform::materialIcon(QStringLiteral("broken_image"),
                                                    platform::ThemeTokens::withAlpha(t.onMediaBackdrop, 179 / 255.0));
        broken.paint(&p, QRect((box.center() - QPointF(21, 21)).toPoint(), QSize(42, 42)));
        return;
    }
    if (m_image.isNull()) return;
    // Fitted first, then zoomed: in an 800 x 600 viewer the area is 752 x 552, so a 2000 x 1000
    // photo measures 752 x 376 at scale 1 and 1504 x 752 at scale 2. Zooming leaves the photo's
    // centre where it is, since only m_offset moves it.
    QSizeF fitted = QSizeF(m_image.size()).scaled(area.size(), Qt::KeepAspectRatio) * m_scale;
    const QRectF target(area.center() - QPointF(fitted.width() / 2, fitted.height() / 2) + m_offset, fitted);
    QPainterPath clip;
    clip.addRoundedRect(target, platform::ThemeTokens::current().mediaRadius,
                        platform::ThemeTokens::current().mediaRadius);
    p.setClipPath(clip);
    p.drawImage(target, m_image);
}

void ChatImageViewer::wheelEvent(QWheelEvent *event) {
    const double factor = event->angleDelta().y() > 0 ? 1.15 : 1 / 1.15;
    // The two factors are inverses, so a step up and a step down cancel out unless a limit was hit
    // in between.
    m_scale = std::clamp(m_scale * factor, kMinScale, kMaxScale);
    update();
}

// Remembers the pointer relative to the current offset so that a second drag goes on from where
// the first ended: a press at x = 300 with offset 50 stores 250, and moving to 320 gives offset
// 70.
void ChatImageViewer::mousePressEvent(QMouseEvent *event) { m_dragFrom = event->position() - m_offset; }

void ChatImageViewer::mouseMoveEvent(QMouseEvent *event) {
    if (!(event->buttons() & Qt::LeftButton)) return;
    m_offset = event->position() - m_dragFrom;
    update();
}

void openImageViewer(QWidget *context, const QString &imageUrl) {
    QWidget *root = platform::ModalOverlay::rootWindowOf(context);
    auto *viewer = new ChatImageViewer(imageUrl);
    // Viewer and overlay both take the window's size, and the overlay has no padding, so the
    // backdrop reaches the window's edges. Without a root window the default sizes remain.
    if (root) viewer->setPreferredSize(root->size());
    platform::ModalOptions options = platform::ModalOptions::dialog();
    options.transparent = true;
    options.padding = 0;
    options.objectName = QStringLiteral("chatImageViewerOverlay");
    if (root) options.width = root->width();
    auto *overlay = new platform::ModalOverlay(context, viewer, options);
    overlay->run();
}

MessageBubble::MessageBubble(const ChatMsg &message, bool isFirstInGroup, bool isLastInGroup, bool english,
                             std::function<void()> onLongPress, QWidget *parent)
    : QWidget(parent), m_message(message), m_onLongPress(std::move(onLongPress)) {
    setObjectName(QStringLiteral("chatMessageRow"));
    setProperty("messageId", message.id);
    const platform::ThemeTokens &t = platform::ThemeTokens::current();
    const bool owner = message.isOwner();
    // The tail and an inline photo are painted, so they take the bubble's colours here as well.
    const QColor fill = owner ? t.primary : orFallback(t.surfaceContainerHighest, t.surface);
    const QColor timeColor =
        owner ? platform::ThemeTokens::withAlpha(Qt::white, 0.7) : orFallback(t.onSurfaceVariant, t.onSurface);
    const QColor outline = platform::ThemeTokens::withAlpha(orFallback(t.outlineVariant, t.background), 0.25);
    const QString textTone = owner ? QStringLiteral("onOwnBubble") : QStringLiteral("onSurface");
    const QString timeTone = owner ? QStringLiteral("onOwnBubbleSoft") : QStringLiteral("onSurfaceVariant");

    auto *column = new QVBoxLayout(this);
    // The 8 pixels on the tail's side make room for it: resizeEvent() lets it stick out 6 pixels
    // past the bubble.
    column->setContentsMargins(owner ? 0 : 8, 0, owner ? 8 : 0, 0);
    column->setSpacing(3);
    if (isFirstInGroup && !owner) {
        auto *who = label(english ? QStringLiteral("Client") : QStringLiteral("Klijent"),
                          QStringLiteral("onSurfaceVariant"), 12, QFont::ExtraBold, QStringLiteral("chatClientLabel"));
        column->addWidget(who, 0, Qt::AlignLeft);
    }
    m_bubble = new QFrame;
    m_bubble->setObjectName(QStringLiteral("chatBubble"));
    platform::setRole(m_bubble, owner ? QStringLiteral("chatBubbleOwn") : QStringLiteral("chatBubble"));
    auto *inner = new QVBoxLayout(m_bubble);
    inner->setContentsMargins(12, 10, 12, 8);
    inner->setSpacing(0);
    // A blank URL or a blank text creates no widget, and resizeEvent() therefore tests m_image and
    // m_text before using them.
    if (!message.imageUrl.trimmed().isEmpty()) {
        m_image = new ChatInlineImage(message.imageUrl, 240, 260, timeColor);
        const QString url = message.imageUrl;
        connect(m_image, &ChatInlineImage::tapped, this, [this, url] {
            // Set when the long press fired. Its release arrives here as a tap too and would open
            // the viewer on top of the message's actions.
            if (m_held) return;
            openImageViewer(this, url);
        });
        // Photo and text get the filter themselves, because a filter on the bubble sees only
        // events delivered to the bubble.
        m_image->installEventFilter(this);
        inner->addWidget(m_image);
        if (!message.text.trimmed().isEmpty()) inner->addSpacing(8);
    }
    if (!message.text.trimmed().isEmpty()) {
        auto *text = label(message.text, textTone, 14, QFont::DemiBold, QStringLiteral("chatMessageText"));
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // The right button opens the message's actions, not the text's own menu.
        text->setContextMenuPolicy(Qt::NoContextMenu);
        text->installEventFilter(this);
        inner->addWidget(text);
        m_text = text;
    }
    inner->addSpacing(6);
    auto *time = label(message.createdAt.toString(QStringLiteral("HH:mm")), timeTone, 11, QFont::DemiBold,
                       QStringLiteral("chatMessageTime"));
    inner->addWidget(time, 0, Qt::AlignRight);
    column->addWidget(m_bubble, 0, owner ? Qt::AlignRight : Qt::AlignLeft);

    if (isLastInGroup) {
        // A child of the row but in no layout, so resizeEvent() has to place it. Only the client's
        // tail gets an outline.
        m_tail =
            new BubbleTail(BubbleTailPainter(fill, owner ? std::nullopt : std::optional<QColor>(outline), owner), this);
        m_tail->raise();
    }
    // Started by a left press and stopped by release or leave in eventFilter(), so it fires only
    // after half a second of holding.
    m_hold = new QTimer(this);
    m_hold->setSingleShot(true);
    m_hold->setInterval(500);
    connect(m_hold, &QTimer::timeout, this, [this] {
        m_held = true;
        if (m_onLongPress) m_onLongPress();
    });
    // Covers presses on the bubble's padding and tells when the layout has changed the bubble's
    // size.
    m_bubble->installEventFilter(this);
}

// For a row 510 wide the bubble may take 418 and the photo 300, and the text has room for 394. The
// tail comes last because it depends on the bubble's geometry.
void MessageBubble::resizeEvent(QResizeEvent *) {
    const int maxBubble = int(width() * 0.82);
    m_bubble->setMaximumWidth(maxBubble);
    if (m_image) m_image->setMaxWidth(int(maxBubble * 0.72));
    if (m_text) {
        // The bubble takes its text's width up to its maximum, and the text wraps inside it.
        const int room = std::max(maxBubble - 24, 40);
        // Each line is measured separately, since a line break in the message ends a line on
        // screen as well; the longest one decides.
        int natural = 0;
        for (const QString &line : m_text->text().split(QLatin1Char('\n')))
            natural = std::max(natural, m_text->fontMetrics().horizontalAdvance(line) + 2);
        int w = std::min(natural, room);
        // A short text is widened to the photo above it: with 200 for the text and 300 for the
        // photo the label becomes 300 wide.
        if (m_image) w = std::max(w, std::min(m_image->width(), room));
        // Applying a size starts another layout pass, which eventFilter() answers with another
        // call of this method; an unchanged width ends that cycle. The height is fixed too so that
        // all wrapped lines fit.
        if (m_text->width() != w) {
            m_text->setFixedWidth(w);
            m_text->setFixedHeight(m_text->heightForWidth(w));
        }
    }
    if (m_tail) {
        const QRect b = m_bubble->geometry();
        // The tail is 10 wide, so either offset lays 4 pixels of it over the bubble and leaves 6
        // outside.
        const int x = m_message.isOwner() ? b.right() - 3 : b.left() - 6;
        m_tail->move(x, b.bottom() - 6 - m_tail->height());
    }
}

// Only observes: the events go on to their widgets, so text selection and photo taps keep working.
bool MessageBubble::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        // Each new left press clears the mark of an earlier long press; otherwise the next tap on
        // the photo would be ignored.
        m_held = false;
        m_hold->start();
    }
    if (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::Leave) m_hold->stop();
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize) {
        // The bubble can change while the row keeps its size, in which case the row gets no resize
        // event of its own. The zero timer waits until the current event is done, and the made-up
        // event merely runs resizeEvent() again. With this as context the call is dropped if the
        // row is deleted first.
        QTimer::singleShot(0, this, [this] {
            QResizeEvent e(size(), size());
            resizeEvent(&e);
        });
    }
    return QWidget::eventFilter(watched, event);
}

// The right button runs the long-press callback at once, without the timer. m_held stays as it is,
// as no tap follows.
void MessageBubble::contextMenuEvent(QContextMenuEvent *event) {
    event->accept();
    if (m_onLongPress) m_onLongPress();
}

// Only a missing or null title is replaced; an empty string is kept as the title.
QString HealthCardDialog::titleOf(const QVariantMap &card) {
    const QVariant title = card.value(QStringLiteral("title"));
    return title.isValid() && !title.isNull() ? title.toString() : QStringLiteral("Zdravstveni karton");
}

HealthCardDialog::HealthCardDialog(const QVariantMap &card, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("healthCardDialog"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFixedWidth(520);
    scroll->setMinimumHeight(160);
    platform::setRole(scroll, QStringLiteral("clear"));
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("healthCardAnswers"));
    auto *v = new QVBoxLayout(content);
    v->setContentsMargins(0, 0, 12, 0);
    v->setSpacing(0);
    for (const QVariant &entry : card.value(QStringLiteral("answers")).toList()) {
        // Entries that are not maps are skipped, and a card without "answers" gives an empty list.
        // A missing question or answer text shows as an empty label.
        if (entry.typeId() != QMetaType::QVariantMap) continue;
        const QVariantMap answer = entry.toMap();
        auto *question = label(answer.value(QStringLiteral("question")).toString(), QStringLiteral("onSurface"), 15,
                               QFont::Bold, QStringLiteral("healthCardQuestion"));
        question->setWordWrap(true);
        v->addWidget(question);
        v->addSpacing(4);
        auto *text = label(answer.value(QStringLiteral("answerText")).toString(), QStringLiteral("onSurfaceVariant"),
                           14, QFont::Normal, QStringLiteral("healthCardAnswer"));
        text->setWordWrap(true);
        v->addWidget(text);
        v->addSpacing(14);
    }
    // The scroll area stretches its content to the visible height; the stretch takes up the spare
    // space so that a few answers stay together at the top.
    v->addStretch();
    scroll->setWidget(content);
    outer->addWidget(scroll);
}

// The card is taken by value, as the coroutine may outlive the caller's copy. The button's text is
// Bosnian in every language, like the fallback title.
QCoro::Task<void> showHealthCardDialog(QWidget *context, QVariantMap card) {
    auto *frame = new platform::DialogFrame(HealthCardDialog::titleOf(card), new HealthCardDialog(card));
    frame->addAction(QStringLiteral("close"), QStringLiteral("Zatvori"), QVariant(true));
    co_await platform::showDialogFrame(context, frame);
}

}  // namespace calendar::detail
