/*
 * Shows short messages one at a time per window, from a queue object that is a child of the root
 * window. The static functions find that object from any widget, and enqueue() puts a message in
 * line and shows the front one if the place is free. Closing a bar, by timer, action or call,
 * frees the place and schedules the next. When the stack of overlays changes, the bar moves to the
 * topmost one, and it works out its own geometry from whichever widget holds it.
 */
#include "platform/ui/snackbar.h"

#include "platform/ui/decorations.h"
#include "platform/ui/modal_overlay.h"
#include "platform/ui/theme_tokens.h"

#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include <algorithm>
#include <deque>

namespace platform {

namespace {
constexpr int kMaxWidth = 640;
constexpr int kSideMargin = 15;
constexpr int kBottomMargin = 10;
}  // namespace

// The queue of one window's snack bars. It lives on the window, and keeps the snack bar on screen
// in whichever of the window's sheets or dialogs lies on top.
class SnackbarMessenger : public QObject {
public:
    // The object name is what of() searches for among the root's direct children, so the two
    // strings must stay equal.
    explicit SnackbarMessenger(QWidget *root) : QObject(root), m_root(root) {
        setObjectName(QStringLiteral("snackbarMessenger"));
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, [this] { closeCurrent(); });
        connect(&ModalOverlay::stackChanges(), &ChangeNotifier::changed, this, [this] { rehost(); });
    }

    static SnackbarMessenger *of(QWidget *context, bool create) {
        QWidget *root = ModalOverlay::rootWindowOf(context);
        if (!root) return nullptr;
        auto *m = root->findChild<SnackbarMessenger *>(QStringLiteral("snackbarMessenger"), Qt::FindDirectChildrenOnly);
        if (!m && create) m = new SnackbarMessenger(root);
        return m;
    }

    // Returns the bar only when this very message went on screen. After a close, the place can be
    // free while older messages still wait: if 3 waits and 4 is added then, showNext() takes 3,
    // the ids differ and the caller gets null.
    Snackbar *enqueue(const QString &text, int durationMs, SnackbarAction action, bool error = false) {
        const quint64 id = ++m_lastId;
        m_waiting.push_back({id, text, durationMs, std::move(action), error});
        if (!m_current) showNext();
        return m_current && m_currentId == id ? m_current.data() : nullptr;
    }

    void closeCurrent() {
        m_timer.stop();
        if (Snackbar *s = m_current) {
            // Cleared before closed() is emitted, so a handler that shows a message finds the
            // place free. The bar itself goes by deleteLater(), because this can run inside the
            // click signal of its own button.
            m_current = nullptr;
            s->hide();
            emit s->closed();
            s->deleteLater();
        }
        // The next one after this turn of the event loop, as a queue of messages reads best.
        QTimer::singleShot(0, this, [this] {
            // A message added in the meantime may already have taken the place.
            if (!m_current) showNext();
        });
    }

    void clearAll() {
        // Emptied before closing, so the deferred showNext() finds none of the old messages.
        m_waiting.clear();
        closeCurrent();
    }

    Snackbar *current() const { return m_current; }

private:
    struct Waiting {
        quint64 id;
        QString text;
        int durationMs;
        SnackbarAction action;
        bool error;
    };

    void showNext() {
        if (m_waiting.empty() || !m_root) return;
        Waiting next = std::move(m_waiting.front());
        m_waiting.pop_front();
        auto *bar = new Snackbar(next.text, next.durationMs, next.action);
        bar->setError(next.error);
        m_current = bar;
        m_currentId = next.id;
        if (bar->m_actionButton) {
            connect(bar->m_actionButton, &QPushButton::clicked, this, [this, bar] {
                if (m_current != bar) return;
                // Copied before the bar is closed, and run after it, so a message shown by the
                // action does not have to wait behind this bar.
                auto run = bar->m_action.onPressed;
                closeCurrent();
                if (run) run();
            });
        }
        rehost();
        // With a duration of 0 no timer runs, and the bar stays until its action or a call closes
        // it.
        if (next.durationMs > 0) m_timer.start(next.durationMs);
    }

    void rehost() {
        if (!m_current || !m_root) return;
        QWidget *host = ModalOverlay::topWindowFor(m_root);
        if (m_current->parentWidget() != host) {
            // Changing the parent hides a widget, hence the show() below on each move.
            m_current->setParent(host);
            host->installEventFilter(this);  // follows the window's size
        }
        m_current->place();
        // Qualified because the static Snackbar::show() hides the inherited one.
        m_current->QWidget::show();
        m_current->raise();
    }

    bool eventFilter(QObject *watched, QEvent *event) override {
        // Earlier hosts keep the filter after the bar has moved on, so only a resize of its
        // present parent counts.
        if (event->type() == QEvent::Resize && m_current && watched == m_current->parentWidget()) m_current->place();
        return false;
    }

    QPointer<QWidget> m_root;
    QPointer<Snackbar> m_current;
    quint64 m_currentId = 0;
    quint64 m_lastId = 0;
    std::deque<Waiting> m_waiting;
    QTimer m_timer;
};

// Made without a parent; the messenger's rehost() gives it one and shows it.
Snackbar::Snackbar(const QString &text, int durationMs, SnackbarAction action)
    : m_durationMs(durationMs), m_action(std::move(action)) {
    setObjectName(QStringLiteral("snackbar"));
    setAttribute(Qt::WA_StyledBackground, false);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 6, m_action.isValid() ? 8 : 16, 6);
    layout->setSpacing(8);
    m_label = new QLabel(text);
    m_label->setObjectName(QStringLiteral("snackbarText"));
    m_label->setWordWrap(true);
    // With the margins of 6 above and below, 36 makes the 48 that place() uses as the least
    // height.
    m_label->setMinimumHeight(36);
    setRole(m_label, QStringLiteral("snackbarText"));
    layout->addWidget(m_label, 1);
    if (m_action.isValid()) {
        m_actionButton = new QPushButton(m_action.label);
        m_actionButton->setObjectName(QStringLiteral("snackbarAction"));
        m_actionButton->setCursor(Qt::PointingHandCursor);
        setButtonVariant(m_actionButton, QStringLiteral("snackbarAction"));
        layout->addWidget(m_actionButton, 0, Qt::AlignVCenter);
    }
}

QString Snackbar::text() const { return m_label->text(); }

void Snackbar::setError(bool error) {
    if (error == m_error) return;
    m_error = error;
    setRole(m_label, error ? QStringLiteral("snackbarErrorText") : QStringLiteral("snackbarText"));
    update();
}

void Snackbar::place() {
    QWidget *host = parentWidget();
    if (!host) return;
    // A host 1000 wide gives min(640, 970) = 640, placed at x = 180; one 400 wide gives 370 at x =
    // 15. The height follows from this width, as the text wraps.
    const int w = std::max(120, std::min(kMaxWidth, host->width() - 2 * kSideMargin));
    const int h = std::max(48, layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(w) : sizeHint().height());
    int bottom = host->height() - kBottomMargin;
    // Over a bottom sheet the message floats just above the sheet, so it hides none of the
    // sheet's buttons (when the window leaves room for it there).
    if (auto *overlay = qobject_cast<ModalOverlay *>(host);
        overlay && overlay->options().placement == ModalOptions::Placement::Bottom) {
        // For a bar 48 high and a card whose top is at 300, above is 290 and the bar starts at
        // 242. With the card's top at 60 it would start at 2, less than the margin of 10, so it
        // stays at the window's bottom and covers part of the sheet.
        const int above = overlay->card()->geometry().top() - kBottomMargin;
        if (above - h >= kBottomMargin) bottom = above;
    }
    setGeometry((host->width() - w) / 2, bottom - h, w, h);
}

bool Snackbar::event(QEvent *event) {
    // The body is drawn here in full and QFrame's painting is skipped; the label and button are
    // child widgets and paint themselves. Colours are read at each paint, so a repaint picks up
    // the current theme.
    if (event->type() == QEvent::Paint) {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ThemeTokens &t = ThemeTokens::current();
        // A soft shadow below, then the body.
        p.setPen(Qt::NoPen);
        p.setBrush(ThemeTokens::withAlpha(ThemeTokens::current().shadow, 40 / 255.0));
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 2, -1, 0), t.snackbarRadius, t.snackbarRadius);
        p.setBrush(m_error ? t.error : t.snackbarBackground);
        // Ends 2 pixels above the bottom edge, which leaves a strip of the shadow visible there.
        p.drawRoundedRect(QRectF(rect()).adjusted(0, 0, 0, -2), t.snackbarRadius, t.snackbarRadius);
        return true;
    }
    // Both events place the bar, as a new parent may have another size or be a bottom sheet.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) place();
    return QFrame::event(event);
}

Snackbar *Snackbar::show(QWidget *context, const QString &text, int durationMs, SnackbarAction action) {
    SnackbarMessenger *m = SnackbarMessenger::of(context, true);
    if (!m) return nullptr;
    return m->enqueue(text, durationMs, std::move(action));
}

Snackbar *Snackbar::showError(QWidget *context, const QString &text, int durationMs) {
    SnackbarMessenger *m = SnackbarMessenger::of(context, true);
    if (!m) return nullptr;
    return m->enqueue(text, durationMs, {}, true);
}

void Snackbar::removeCurrent(QWidget *context) {
    // Passing false avoids creating a messenger in a window that has shown no message.
    if (SnackbarMessenger *m = SnackbarMessenger::of(context, false)) m->closeCurrent();
}

void Snackbar::clear(QWidget *context) {
    if (SnackbarMessenger *m = SnackbarMessenger::of(context, false)) m->clearAll();
}

Snackbar *Snackbar::current(QWidget *context) {
    SnackbarMessenger *m = SnackbarMessenger::of(context, false);
    return m ? m->current() : nullptr;
}

}  // namespace platform
