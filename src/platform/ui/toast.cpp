/*
 * Shows one toast per root window and keeps it above whatever sheet or dialog is on top.
 * Toast::show finds or creates the ToastHost, a child of the root window, which dismisses the
 * previous toast, parents the new one to the topmost window and starts the timer. When the modal
 * stack changes the host moves the toast, and when the window under it resizes the host places it
 * again. Timer, close button and replacement all end in Toast::dismiss, which makes the host
 * forget the toast before it is deleted. ToastCard is ready-made content that finds its toast
 * through its parents.
 */
#include "platform/ui/toast.h"

#include "platform/ui/decorations.h"
#include "platform/ui/elided_label.h"
#include "platform/ui/icon.h"
#include "platform/ui/modal_overlay.h"
#include "platform/ui/theme_tokens.h"

#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QGraphicsDropShadowEffect>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace platform {

namespace {
constexpr int kEdge = 20;
constexpr int kShadow = 12;  // room around the card for its shadow
}  // namespace

// The window's one toast, kept in whichever of the window's sheets or dialogs lies on top.
class ToastHost : public QObject {
public:
    explicit ToastHost(QWidget *root) : QObject(root), m_root(root) {
        // ToastHost::of looks the host up by this name; without it, each call that may create a
        // host would add another one to the window.
        setObjectName(QStringLiteral("toastHost"));
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (m_toast) m_toast->dismiss();
        });
        connect(&ModalOverlay::stackChanges(), &ChangeNotifier::changed, this, [this] { rehost(); });
    }

    static ToastHost *of(const QWidget *context, bool create) {
        QWidget *root = ModalOverlay::rootWindowOf(context);
        if (!root) return nullptr;
        auto *h = root->findChild<ToastHost *>(QStringLiteral("toastHost"), Qt::FindDirectChildrenOnly);
        if (!h && create) h = new ToastHost(root);
        return h;
    }

    Toast *show(QWidget *content, int durationMs, std::function<void()> onClick) {
        // Stopped first, so that the time left for the old toast cannot cut the new one short.
        m_timer.stop();
        // The old toast calls back into forget(), which clears m_toast before the new one is
        // stored.
        if (m_toast) m_toast->dismiss();
        m_toast = new Toast(content, std::move(onClick));
        rehost();
        // With 0 or less the timer stays stopped and the toast remains until something dismisses
        // it.
        if (durationMs > 0) m_timer.start(durationMs);
        return m_toast;
    }

    Toast *current() const { return m_toast; }
    void forget(Toast *t) {
        // A toast that is no longer the current one must not clear its successor or stop that
        // one's timer.
        if (m_toast == t) {
            m_toast = nullptr;
            m_timer.stop();
        }
    }

    void rehost() {
        if (!m_toast || !m_root) return;
        QWidget *host = ModalOverlay::topWindowFor(m_root);
        // The filter stays on earlier parents after a move; eventFilter ignores them by comparing
        // the watched object with the toast's present parent.
        if (m_toast->parentWidget() != host) {
            m_toast->setParent(host);
            host->installEventFilter(this);
        }
        m_toast->place();
        // Changing the parent hides a widget, so it has to be shown again here. The qualified name
        // is needed because Toast's static show() hides the one from QWidget.
        m_toast->QWidget::show();
        m_toast->raise();
    }

private:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Resize && m_toast && watched == m_toast->parentWidget()) m_toast->place();
        return false;
    }

    QPointer<QWidget> m_root;
    QPointer<Toast> m_toast;
    QTimer m_timer;
};

Toast::Toast(QWidget *content, std::function<void()> onClick) : m_content(content), m_onClick(std::move(onClick)) {
    setObjectName(QStringLiteral("toast"));
    setCursor(Qt::PointingHandCursor);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kShadow, kShadow, kShadow, kShadow);
    if (content) layout->addWidget(content);
}

void Toast::place() {
    QWidget *host = parentWidget();
    if (!host) return;
    // The size includes the shadow margin on each side. With a host 1000 wide and a hint of 384, x
    // is 1000 - 384 - 20 + 12 = 608, so the card spans 620 to 980 and ends 20 from the edge.
    // Vertically, y is 8 and the card starts at 20.
    const QSize s = sizeHint();
    // The card's edge, not the shadow's, stands 20 from the window's edges.
    setGeometry(host->width() - s.width() - kEdge + kShadow, kEdge - kShadow, s.width(), s.height());
}

Toast *Toast::show(QWidget *context, QWidget *content, int durationMs, std::function<void()> onClick) {
    ToastHost *host = ToastHost::of(context, true);
    if (!host) {
        // The toast would have taken ownership of the content, so it is deleted here when there is
        // no window to show it in.
        delete content;
        return nullptr;
    }
    return host->show(content, durationMs, std::move(onClick));
}

Toast *Toast::current(QWidget *context) {
    ToastHost *host = ToastHost::of(context, false);
    return host ? host->current() : nullptr;
}

bool Toast::dismissToastOf(const QWidget *widget) {
    for (const QWidget *w = widget; w; w = w->parentWidget())
        if (auto *t = qobject_cast<Toast *>(const_cast<QWidget *>(w))) {
            t->dismiss();
            return true;
        }
    return false;
}

void Toast::dismiss() {
    // deleteLater() leaves the object alive until control returns to the event loop, so a second
    // call is possible; the flag keeps closed() from being emitted twice.
    if (m_closed) return;
    m_closed = true;
    // The host lives on the window under any sheets; find it from there.
    for (QWidget *w = parentWidget(); w; w = w->parentWidget())
        if (ToastHost *h = ToastHost::of(w, false)) {
            // Done before closed() is emitted, so a handler of that signal already gets null from
            // current() and can show a new toast.
            h->forget(this);
            break;
        }
    hide();
    emit closed();
    // A direct delete would be wrong here, as the call may come from the toast's own mouse handler
    // or from a button inside it.
    deleteLater();
}

void Toast::mousePressEvent(QMouseEvent *event) {
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void Toast::mouseReleaseEvent(QMouseEvent *event) {
    // A click needs a left press and a left release, both on the toast; dragging off before the
    // release cancels it.
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    if (!click || m_closed) return;
    // A handler of clicked() may delete the toast, after which m_onClick must not be touched. If
    // the handler merely dismisses it, the object still exists and the callback runs.
    QPointer<Toast> self = this;
    emit clicked();
    if (self && m_onClick) m_onClick();
}

ToastCard::ToastCard(const QString &iconName, const QString &title, const QString &body, const QString &closeTooltip,
                     QWidget *parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("toastCard"));
    setFixedWidth(360);
    const ThemeTokens &t = ThemeTokens::current();
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 4);
    shadow->setColor(ThemeTokens::withAlpha(t.shadow, (t.isDark() ? 140 : 60) / 255.0));
    setGraphicsEffect(shadow);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 14, 8, 14);
    row->setSpacing(12);

    auto *iconBox = new QFrame;
    iconBox->setFixedSize(40, 40);
    setRole(iconBox, QStringLiteral("containerTile"));
    auto *iconLayout = new QVBoxLayout(iconBox);
    iconLayout->setContentsMargins(0, 0, 0, 0);
    auto *icon = new Icon(iconName, 22);
    icon->setColor(t.onPrimaryContainer);
    iconLayout->addWidget(icon, 0, Qt::AlignCenter);
    row->addWidget(iconBox, 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(6);
    m_title = new QLabel;
    m_title->setObjectName(QStringLiteral("toastTitle"));
    QFont bold = m_title->font();
    bold.setWeight(QFont::ExtraBold);
    m_title->setFont(bold);
    m_body = new QLabel;
    m_body->setObjectName(QStringLiteral("toastBody"));
    platform::setRole(m_body, QStringLiteral("subtitle"));
    // Leaves 242 for the text: 360 less the left margin 14, the icon box 40, the spacing 12 and 52
    // for the right side with the close button. It has to follow changes to the fixed width,
    // margins or icon size.
    const int textWidth = 360 - 14 - 40 - 12 - 8 - 36 - 8;
    m_title->setText(elideLines(title, bold, textWidth, 2));
    m_body->setText(elideLines(body, m_body->font(), textWidth, 3));
    // The labels hold text cut to fit, so the whole strings are kept as properties, from which
    // title() and body() read.
    m_title->setProperty("fullText", title);
    m_body->setProperty("fullText", body);
    m_body->setVisible(!body.isEmpty());
    texts->addWidget(m_title);
    texts->addWidget(m_body);
    row->addLayout(texts, 1);

    m_close = new QToolButton;
    m_close->setObjectName(QStringLiteral("toastClose"));
    m_close->setIcon(materialIcon(QStringLiteral("close"), t.onSurfaceVariant));
    m_close->setIconSize(QSize(20, 20));
    m_close->setToolTip(closeTooltip);
    m_close->setCursor(Qt::ArrowCursor);
    row->addWidget(m_close, 0, Qt::AlignTop);
    connect(m_close, &QToolButton::clicked, this, [this] {
        // Emitted before the dismissal, so handlers run while the toast is still current. If the
        // card is not inside a toast, the signal is all that happens.
        emit closeRequested();
        Toast::dismissToastOf(this);
    });
}

QString ToastCard::title() const { return m_title->property("fullText").toString(); }
QString ToastCard::body() const { return m_body->property("fullText").toString(); }

void ToastCard::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ThemeTokens &t = ThemeTokens::current();
    p.setPen(QPen(t.outlineVariant, 1));
    p.setBrush(t.surfaceContainerHigh);
    // The outline is centred on its path, so the half-pixel inset keeps its full width of 1 inside
    // the widget and aligned to the pixels.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), t.paneRadius, t.paneRadius);
}

}  // namespace platform
