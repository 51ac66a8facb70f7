/*
 * Drives widgets as a user would, and checks or saves what they show. Clicks and drags go to the
 * top-level window at mapped positions, so Qt's own hit testing picks the receiver, while typed
 * keys go straight to the given widget. Several helpers run the event loop on the way, so widgets
 * may change or disappear during a call.
 */
#include "support/ui_test_helpers.h"

#include "platform/ui/modal_overlay.h"

#include <QtCore/QAbstractAnimation>
#include <QtCore/QDir>
#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtGui/QWindow>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTextEdit>

namespace testsupport {

// The animations are listed anew on each round, so one started by another still counts. A paused
// one does not hold the wait; an endless one gives false at the timeout. root must outlive the
// wait.
bool waitForAnimations(QWidget *root, int timeoutMs) {
    return waitFor(
        [root] {
            if (!root) return true;
            for (const QAbstractAnimation *a : root->findChildren<QAbstractAnimation *>())
                if (a->state() == QAbstractAnimation::Running) return false;
            return true;
        },
        timeoutMs);
}

// A null pos, which includes an explicit (0, 0), means the centre. True says the click was sent,
// not that this widget took it: a child or sibling lying over that point gets it instead.
bool click(QWidget *widget, Qt::MouseButton button, QPoint pos) {
    if (!widget || !widget->isVisible() || !widget->isEnabled()) return false;
    if (pos.isNull()) pos = widget->rect().center();
    QWidget *top = widget->window();
    QWindow *handle = top->windowHandle();
    if (!handle) return false;
    const QPoint inWindow = widget->mapTo(top, pos);
    QTest::mouseClick(handle, button, Qt::NoModifier, inWindow);
    QCoreApplication::processEvents();
    return true;
}

bool drag(QWidget *from, QWidget *target, QPoint to) {
    if (!from || !target || !from->isVisible() || !target->isVisible()) return false;
    QWidget *top = from->window();
    QWindow *handle = top->windowHandle();
    if (!handle || target->window() != top) return false;
    if (to.isNull()) to = target->rect().center();
    const QPoint start = from->mapTo(top, from->rect().center());
    const QPoint end = target->mapTo(top, to);
    QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, start);
    constexpr int steps = 6;
    for (int i = 1; i <= steps; ++i) {
        // Multiplied before dividing, so the last step lands on end: for a distance of 10, 10 * 6
        // / 6 is 10, while rounding 10 / 6 to 2 first would give 12.
        QTest::mouseMove(handle, start + (end - start) * i / steps);
        QCoreApplication::processEvents();
    }
    QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, end);
    QCoreApplication::processEvents();
    return true;
}

bool click(const QString &objectName, QWidget *root) { return click(findWidget(objectName, root)); }

bool typeText(QWidget *widget, const QString &text, bool replace) {
    if (!widget || !widget->isEnabled()) return false;
    widget->setFocus(Qt::OtherFocusReason);
    // Only these three kinds of editor are cleared; another widget keeps its content.
    if (replace) {
        if (auto *line = qobject_cast<QLineEdit *>(widget)) line->clear();
        else if (auto *edit = qobject_cast<QTextEdit *>(widget)) edit->clear();
        else if (auto *plain = qobject_cast<QPlainTextEdit *>(widget)) plain->clear();
    }
    QTest::keyClicks(widget, text);
    return true;
}

bool typeText(const QString &objectName, const QString &text, QWidget *root) {
    return typeText(findWidget(objectName, root), text);
}

void pressKey(QWidget *widget, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    if (!widget) {
        // The key goes to the active window's focus widget, or else to the window itself; with no
        // active window nothing is sent.
        QWidget *active = QApplication::activeWindow();
        widget = active ? (active->focusWidget() ? active->focusWidget() : active) : nullptr;
    }
    if (widget) QTest::keyClick(widget, key, modifiers);
}

bool shownWhole(const QWidget *widget) {
    if (!widget || !widget->isVisible()) return false;
    // Squeezed below what it needs is cut off too (a button drawn without its lower edge).
    const QSize needed = widget->minimumSizeHint();
    if (widget->height() < needed.height() || widget->width() < needed.width()) return false;
    QRect r = widget->rect();
    // r is moved into each parent's coordinates in turn. A widget 30 high at y 20 in a panel 40
    // high reaches row 49, past the last row 39, and fails. Siblings lying on top are not looked
    // at.
    for (const QWidget *w = widget; w && !w->isWindow(); w = w->parentWidget()) {
        r.translate(w->pos());
        if (!w->parentWidget()->rect().contains(r)) return false;
    }
    return true;
}

QString savePicture(QWidget *widget, const QString &name, bool withWindowsAbove) {
    if (!widget) return {};
    // A page may rebuild its parts while the queued events run; a part gone by then has no picture.
    const QPointer<QWidget> alive(widget);
    QCoreApplication::processEvents();
    if (!alive) return {};
    const QSize ownSize = widget->size();
    // Narrower windows and overlays keep their size for the picture.
    const bool page = widget->isWindow() && !qobject_cast<platform::ModalOverlay *>(widget) && ownSize.width() >= 600;
    if (page && ownSize != kWindowFirstSize) {
        widget->resize(kWindowFirstSize);
        // A few rounds: layouts and the overlays' cards settle in queued events, one after another.
        for (int i = 0; i < 3; ++i) processQueued();
        if (!alive) return {};
    }
    // Gives a page its old size back on every return below; for the rest w is empty and nothing
    // happens.
    struct SizeBack {
        QPointer<QWidget> w;
        QSize size;
        ~SizeBack() {
            if (w && w->size() != size) w->resize(size);
        }
    } sizeBack{page ? alive : QPointer<QWidget>(), ownSize};
    QPixmap picture = widget->grab();
    if (picture.isNull()) return {};
    // The painter lives in this block only, so it has let go of the picture before the save.
    if (withWindowsAbove && widget->isWindow()) {
        // Windows that belong to this one; sheets and dialogs in the order they were opened
        // (older below newer), after any other windows.
        QPainter p(&picture);
        // Offsets are relative to this window: with it at (100, 50), a dialog at (300, 200) is
        // drawn at (200, 150).
        const QRect frame = widget->geometry();
        QWidgetList windows;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (!qobject_cast<platform::ModalOverlay *>(w)) windows << w;
        for (QWidget *w : platform::ModalOverlay::openOverlays()) windows << w;
        for (QWidget *w : windows) {
            if (w == widget || !w->isVisible()) continue;
            bool ours = false;
            // The whole parent chain is walked, so a dialog opened from a dialog counts too.
            for (QWidget *o = w->parentWidget(); o; o = o->parentWidget())
                if (o == widget) ours = true;
            if (!ours) continue;
            p.drawPixmap(w->geometry().topLeft() - frame.topLeft(), w->grab());
        }
    }
    const QString path = QDir(outputDir()).filePath(name + QStringLiteral(".png"));
    return picture.save(path) ? path : QString();
}

}  // namespace testsupport
