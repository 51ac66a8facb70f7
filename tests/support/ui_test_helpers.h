#pragma once

#include <QtCore/QSize>

#include "support/test_support.h"

#include <QtCore/QString>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <functional>

// Helpers for screen tests: find widgets by objectName, click and type like a user, wait for a
// condition, save what a widget shows as a PNG for a reviewer.
namespace testsupport {

// The visible widget of that objectName and type under `root`, or anywhere in the application's
// visible windows when `root` is null (dialogs and sheets are windows of their own). Null when
// none is found.
template <typename T = QWidget>
T *findWidget(const QString &objectName, QWidget *root = nullptr) {
    if (root) {
        if (root->objectName() == objectName) {
            if (auto *self = qobject_cast<T *>(root)) return self;
        }
        for (T *w : root->findChildren<T *>(objectName))
            if (w->isVisibleTo(root->window()) || !root->isVisible()) return w;
        return nullptr;
    }
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (auto it = windows.crbegin(); it != windows.crend(); ++it) {  // newest window first
        if (!(*it)->isVisible()) continue;
        if (T *w = findWidget<T>(objectName, *it)) return w;
    }
    return nullptr;
}

// Waits until the widget of that objectName shows up (see findWidget).
template <typename T = QWidget>
T *waitForWidget(const QString &objectName, QWidget *root = nullptr, int timeoutMs = 5000) {
    T *found = nullptr;
    waitFor([&] { return (found = findWidget<T>(objectName, root)) != nullptr; }, timeoutMs);
    return found;
}

// Waits until no animation under `root` (a selection moving, a fade) is running, so that what a
// picture or a check sees is where the animation ends. False on a timeout.
bool waitForAnimations(QWidget *root, int timeoutMs = 5000);

// A left click in the middle of the widget, through the window system (so modality, grabs and
// the widget under the mouse count as they do for a user). False when the widget is missing,
// hidden or disabled.
bool click(QWidget *widget, Qt::MouseButton button = Qt::LeftButton, QPoint pos = {});
bool click(const QString &objectName, QWidget *root = nullptr);

// Presses the left button in the middle of `from`, moves in a few steps to `to` (a point of
// `target`, its middle when null) and releases there: a drag as a user makes it, for drag
// handles. False when `from` or `target` is missing or hidden.
bool drag(QWidget *from, QWidget *target, QPoint to = {});

// Replaces the text of a line edit (or types into the focused widget) key by key.
bool typeText(QWidget *widget, const QString &text, bool replace = true);
bool typeText(const QString &objectName, const QString &text, QWidget *root = nullptr);

// A key press on the widget (or the focus widget of the active window when null).
void pressKey(QWidget *widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// Whether the whole of `widget` is on screen: shown, at least its minimum size hint, inside its
// window, and not cut off by a parent (a scroll area that scrolled it away, a frame too small).
bool shownWhole(const QWidget *widget);

// The desk window's first size: pages and windows are pictured at it.
inline constexpr QSize kWindowFirstSize{1280, 720};

// Saves what `widget` shows as <outputDir()>/<name>.png and returns the path ("" on failure).
// Windows above it that belong to it (sheets, dialogs, snack bars in their own windows) are
// painted over it when `withWindowsAbove` is set, so a picture shows what the user sees.
// A window at least 600 wide (a page or the desk, not a part shown alone) is pictured at
// kWindowFirstSize, then given its own size back.
QString savePicture(QWidget *widget, const QString &name, bool withWindowsAbove = true);

}  // namespace testsupport
