/*
 * Shows content in a card on a frameless window laid exactly over its parent, painted as a dimmed
 * picture of what lies below. run() places the window, takes the picture and opens it; showEvent
 * then enters it in a shared stack, which tells which overlay is on top. Dismissals and results
 * all end in closeWith, which leaves the stack, finishes the completion that run() handed to its
 * caller and schedules the deletion. The parent's moves and resizes arrive through an event
 * filter, and placeCard recomputes the card whenever the overlay changes size.
 */
#include "platform/ui/modal_overlay.h"

#include "platform/ui/back_guard.h"
#include "platform/ui/completion.h"
#include "platform/ui/theme_tokens.h"

#include <QtGui/QCloseEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFrame>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace platform {

namespace {

// Shared by all overlays, in the order they were first shown, so the last entry is the newest. The
// pointers are weak and do not own the overlays.
QList<QPointer<ModalOverlay>> &stack() {
    static QList<QPointer<ModalOverlay>> list;
    return list;
}

constexpr int kSheetMaxWidth = 640;
constexpr int kDialogMaxWidth = 560;
constexpr int kDialogMargin = 24;  // around a dialog, inside the window
constexpr int kSheetTopGap = 24;   // a full-height sheet leaves this much of the window above it

}  // namespace

ModalOverlay::ModalOverlay(QWidget *context, QWidget *content, const ModalOptions &options)
    : QDialog(context ? context->window() : nullptr, Qt::Dialog | Qt::FramelessWindowHint),
      m_parentWindow(context ? context->window() : nullptr),
      m_content(content),
      m_options(options) {
    setObjectName(options.objectName.isEmpty()
                      ? (options.placement == ModalOptions::Placement::Bottom ? QStringLiteral("sheet")
                                                                              : QStringLiteral("dialog"))
                      : options.objectName);
    // Opaque on purpose: a translucent top-level window needs a compositor, and without one the
    // dimmed area drew solid black. The overlay paints a darkened picture of what lies below.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setModal(true);
    m_completion = Completion::create();

    m_card = new QFrame(this);
    m_card->setObjectName(QStringLiteral("modalCard"));
    const bool sheet = options.placement == ModalOptions::Placement::Bottom;
    if (!options.transparent) m_card->setProperty("zdRole", sheet ? QStringLiteral("sheet") : QStringLiteral("dialog"));
    auto *layout = new QVBoxLayout(m_card);
    const int pad = options.padding >= 0 ? options.padding : (sheet ? 0 : 24);
    layout->setContentsMargins(pad, pad, pad, pad);
    layout->setSpacing(0);
    if (content) {
        // Content taller than the room the window leaves scrolls instead of being cut off.
        m_scroll = new QScrollArea;
        m_scroll->setObjectName(QStringLiteral("modalScroll"));
        m_scroll->setFrameShape(QFrame::NoFrame);
        m_scroll->setWidgetResizable(true);
        m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_scroll->viewport()->setAutoFillBackground(false);
        m_scroll->setWidget(content);
        // Must follow setWidget(), which turns the content's background filling on; left on, it
        // would cover the card's colour.
        content->setAutoFillBackground(false);
        layout->addWidget(m_scroll);
    }

    if (m_parentWindow) m_parentWindow->installEventFilter(this);
    BackRequests::ensureInstalled();
}

ModalOverlay::~ModalOverlay() {
    stack().removeAll(this);
    stack().removeAll(nullptr);
    // An overlay destroyed without closeWith, for example together with its parent window, still
    // ends its caller's wait, with the empty m_value.
    if (m_completion) m_completion->finish(m_value);
    stackChanges().notifyListeners();
}

// No coroutine itself: the window opens during the call, not when the task is awaited. The picture
// is taken before open(), while this overlay is not yet in the stack and topWindowFor still finds
// the one beneath it.
QCoro::Task<QVariant> ModalOverlay::run() {
    QPointer<Completion> done = m_completion;
    followParent();
    takeBackdrop();
    open();
    return awaitCompletion(done);
}

void ModalOverlay::closeWith(const QVariant &value) {
    if (m_closing) return;
    // Set before anything else, so that the first value wins: a later closeWith returns at once,
    // and closeEvent lets a close event through instead of dismissing again.
    m_closing = true;
    m_value = value;
    stack().removeAll(this);
    hide();
    // Only an invalid QVariant counts as dismissed: closeWith(false) carries a valid value and is
    // Accepted.
    done(value.isValid() ? QDialog::Accepted : QDialog::Rejected);
    if (m_completion) m_completion->finish(value);
    stackChanges().notifyListeners();
    // Deferred, because the call often comes from a button inside the content whose click is still
    // being handled.
    deleteLater();
}

void ModalOverlay::reject() {
    // Escape as QDialog sees it; the same rule as every other way of dismissing.
    if (m_options.dismissible) dismiss();
}

bool ModalOverlay::handleBackRequest() {
    if (BackRequests::offerToGuards(this)) return true;
    if (m_options.dismissible) dismiss();
    return true;  // a modal window keeps the request either way
}

// Starts at the widget itself, so an overlay is its own answer. parentWidget() crosses window
// borders, so a plain dialog whose parent is inside an overlay leads to that overlay.
ModalOverlay *ModalOverlay::of(const QWidget *widget) {
    for (const QWidget *w = widget; w; w = w->parentWidget())
        if (auto *o = qobject_cast<ModalOverlay *>(const_cast<QWidget *>(w))) return o;
    return nullptr;
}

bool ModalOverlay::closeOverlayOf(const QWidget *widget, const QVariant &value) {
    ModalOverlay *o = of(widget);
    if (!o) return false;
    o->closeWith(value);
    return true;
}

QList<ModalOverlay *> ModalOverlay::openOverlays() {
    QList<ModalOverlay *> out;
    for (const QPointer<ModalOverlay> &o : stack())
        if (o && o->isVisible()) out << o.data();
    return out;
}

void ModalOverlay::dismissAll() {
    // Works on a copy, since each dismissal takes an entry out of the stack, and goes from the
    // newest down to the oldest.
    const QList<ModalOverlay *> open = openOverlays();
    for (auto it = open.crbegin(); it != open.crend(); ++it) (*it)->dismiss();
}

// Overlays can lie on overlays: for a dialog opened from a sheet, the loop steps from the dialog
// to the sheet and on to the ordinary window. An overlay without a parent window is its own root.
QWidget *ModalOverlay::rootWindowOf(const QWidget *context) {
    QWidget *w = context ? context->window() : nullptr;
    while (auto *o = qobject_cast<ModalOverlay *>(w)) {
        if (!o->m_parentWindow) break;
        w = o->m_parentWindow->window();
    }
    return w;
}

// Comparing roots leaves out overlays that belong to another ordinary window, even when they are
// newer.
QWidget *ModalOverlay::topWindowFor(const QWidget *context) {
    QWidget *root = rootWindowOf(context);
    const QList<ModalOverlay *> open = openOverlays();
    for (auto it = open.crbegin(); it != open.crend(); ++it)
        if (rootWindowOf(*it) == root) return *it;
    return root;
}

ChangeNotifier &ModalOverlay::stackChanges() {
    static ChangeNotifier notifier;
    return notifier;
}

void ModalOverlay::followParent() {
    if (!m_parentWindow) {
        resize(800, 600);
        return;
    }
    // The parent's client area in screen coordinates: the overlay lies exactly over it.
    const QRect area(m_parentWindow->mapToGlobal(QPoint(0, 0)), m_parentWindow->size());
    setGeometry(area);
}

void ModalOverlay::takeBackdrop() {
    // What lies below: the newest overlay already open over the same window, else the window.
    QWidget *below = m_parentWindow ? topWindowFor(m_parentWindow) : nullptr;
    // On a resize while open, this overlay may itself be the topmost; grabbing it would dim an
    // already dimmed picture, so the parent is taken instead.
    if (below == this) below = m_parentWindow;
    m_backdrop = below ? below->grab() : QPixmap();
    update();
}

bool ModalOverlay::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_parentWindow && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        followParent();
        if (event->type() == QEvent::Resize && isVisible()) takeBackdrop();
    }
    return QDialog::eventFilter(watched, event);
}

// Width comes first, because the height of wrapped content depends on it. A default sheet over a
// 1000 x 800 window with content 300 high is 640 wide at x = 180 and y = 500; with content 700
// high it stops at 800 * 9 / 16 = 450, and the rest scrolls.
void ModalOverlay::placeCard() {
    const bool sheet = m_options.placement == ModalOptions::Placement::Bottom;
    const QRect area = rect();
    const int maxW = m_options.maxWidth > 0 ? m_options.maxWidth : (sheet ? kSheetMaxWidth : kDialogMaxWidth);
    const int room = sheet ? area.width() : area.width() - 2 * kDialogMargin;
    int w;
    if (m_options.width > 0) {
        // A fixed width ignores maxW: 700 stays 700 in a dialog over an 800 wide window (room 752)
        // but becomes 552 over a 600 wide one.
        w = std::min(m_options.width, room);
    } else {
        // A sheet asks for its full maximum however narrow its content is; a dialog follows its
        // content but asks for at least 280.
        const int wanted = std::max(m_card->sizeHint().width(), sheet ? maxW : 280);
        w = std::min({wanted, maxW, room});
    }
    const int maxH = sheet ? (m_options.fullHeight ? area.height() - kSheetTopGap : area.height() * 9 / 16)
                           : area.height() - 2 * kDialogMargin;
    const QMargins pad = m_card->layout()->contentsMargins();
    int h = pad.top() + pad.bottom();
    if (m_content) {
        const int innerW = w - pad.left() - pad.right();
        QLayout *inner = m_content->layout();
        const int contentH = inner && inner->hasHeightForWidth() ? inner->totalHeightForWidth(innerW)
                             : m_content->hasHeightForWidth()    ? m_content->heightForWidth(innerW)
                                                                 : m_content->sizeHint().height();
        h += std::max({contentH, m_content->minimumSizeHint().height(), m_content->minimumHeight()});
    }
    // The inner bound keeps the height from going negative when a dialog's window is lower than
    // its two margins, 48 pixels.
    h = std::min(h, std::max(0, maxH));
    const int x = area.x() + (area.width() - w) / 2;
    // QRect::bottom() is the last row inside the rectangle, 799 for a height of 800, so one is
    // added to make the sheet touch the edge.
    const int y = sheet ? area.bottom() + 1 - h : area.y() + (area.height() - h) / 2;
    m_card->setGeometry(x, y, w, h);
}

void ModalOverlay::paintEvent(QPaintEvent *) {
    QPainter p(this);
    const ThemeTokens &t = ThemeTokens::current();
    if (m_backdrop.isNull()) p.fillRect(rect(), t.background);
    else p.drawPixmap(QPoint(0, 0), m_backdrop);
    QColor scrim = t.scrim;
    // Replaces whatever alpha the theme colour has. The whole rectangle has to be painted here,
    // since WA_OpaquePaintEvent means that Qt clears nothing beforehand.
    scrim.setAlphaF(0.32f);
    p.fillRect(rect(), scrim);
}

void ModalOverlay::resizeEvent(QResizeEvent *event) {
    QDialog::resizeEvent(event);
    placeCard();
}

void ModalOverlay::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton && !m_card->geometry().contains(event->position().toPoint())) {
        if (m_options.dismissible) dismiss();
        // Accepted even when the overlay may not be dismissed, so that a click beside the card
        // does nothing more.
        event->accept();
        return;
    }
    QDialog::mousePressEvent(event);
}

void ModalOverlay::showEvent(QShowEvent *event) {
    followParent();
    if (m_backdrop.isNull()) takeBackdrop();
    QDialog::showEvent(event);
    placeCard();
    // Showing a hidden overlay again keeps its place in the stack and adds no second entry.
    if (!stack().contains(this)) stack().append(this);
    stackChanges().notifyListeners();
}

void ModalOverlay::closeEvent(QCloseEvent *event) {
    // Closing the window some other way (the window manager) counts as dismissing it.
    if (!m_closing) {
        event->ignore();
        dismiss();
        return;
    }
    QDialog::closeEvent(event);
}

QCoro::Task<QVariant> showSheet(QWidget *context, QWidget *content, ModalOptions options) {
    // The function decides the placement, whatever the caller's options say.
    options.placement = ModalOptions::Placement::Bottom;
    auto *overlay = new ModalOverlay(context, content, options);
    return overlay->run();
}

QCoro::Task<QVariant> showModalDialog(QWidget *context, QWidget *content, ModalOptions options) {
    options.placement = ModalOptions::Placement::Center;
    auto *overlay = new ModalOverlay(context, content, options);
    return overlay->run();
}

}  // namespace platform
