#pragma once

#include "platform/ui/change_notifier.h"

#include <QtCore/QPointer>
#include <QtCore/QVariant>
#include <QtGui/QColor>
#include <QtGui/QPixmap>
#include <QtWidgets/QDialog>

#include <qcoro/qcorotask.h>

class QFrame;
class QScrollArea;
class QVBoxLayout;

namespace platform {

class Completion;

// How a sheet or dialog is shown.
struct ModalOptions {
    enum class Placement { Center, Bottom };
    Placement placement = Placement::Center;
    // A click on the dimmed area, Escape and the back button close it without a value.
    bool dismissible = true;
    // Bottom sheets: may take the window's full height (else at most 9/16 of it).
    bool fullHeight = false;
    // The content draws its own card: no card colour, no rounded frame around it.
    bool transparent = false;
    // The card's width: exactly `width` when set (held inside the window), else its content's
    // width up to `maxWidth`.
    int width = 0;
    int maxWidth = 0;  // 0: 640 for sheets, 560 for dialogs
    int padding = -1;  // inside the card; -1: 24 for dialogs, 0 for sheets
    QString objectName;

    static ModalOptions sheet() {
        ModalOptions o;
        o.placement = Placement::Bottom;
        return o;
    }
    static ModalOptions fullHeightSheet() {
        ModalOptions o = sheet();
        o.fullHeight = true;
        return o;
    }
    static ModalOptions dialog() { return {}; }
};

// A modal sheet or dialog: a window laid over the whole window it belongs to, dimming it (a
// darkened picture of the window, so no compositor is needed), with
// a card holding the content (at the bottom for a sheet, in the middle for a dialog). It blocks
// the window below while it is open, closes with a value (closeWith) or without (dismiss), and
// then goes away by itself. Snack bars and toasts show above it.
class ModalOverlay : public QDialog {
    Q_OBJECT
public:
    ModalOverlay(QWidget *context, QWidget *content, const ModalOptions &options);
    ~ModalOverlay() override;

    QWidget *content() const { return m_content; }
    QFrame *card() const { return m_card; }
    const ModalOptions &options() const { return m_options; }

    // Shows it (not blocking) and returns the value it closes with (empty when dismissed or
    // destroyed without one).
    QCoro::Task<QVariant> run();

    void closeWith(const QVariant &value);
    void dismiss() { closeWith(QVariant()); }
    // A back request inside it: its guards first, then dismiss when that is allowed.
    bool handleBackRequest();

    // The overlay that holds `widget`, or null.
    static ModalOverlay *of(const QWidget *widget);
    // Closes the overlay that holds `widget` with `value`: how content closes its own sheet or
    // dialog. False when the widget is in none.
    static bool closeOverlayOf(const QWidget *widget, const QVariant &value = {});
    // The overlays on screen, oldest first.
    static QList<ModalOverlay *> openOverlays();
    static void dismissAll();
    // The window of `context` that lies on top: its newest open overlay, else its own window.
    // Snack bars and toasts show there, so that they stay visible and clickable.
    static QWidget *topWindowFor(const QWidget *context);
    // The ordinary window under any overlays of `context`.
    static QWidget *rootWindowOf(const QWidget *context);
    // Notifies whenever an overlay opens or closes.
    static ChangeNotifier &stackChanges();

    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void followParent();
    void placeCard();
    void takeBackdrop();

    QPointer<QWidget> m_parentWindow;
    QPixmap m_backdrop;  // the window below as it was when this opened
    QWidget *m_content;
    QFrame *m_card;
    QScrollArea *m_scroll = nullptr;
    ModalOptions m_options;
    QPointer<Completion> m_completion;
    QVariant m_value;
    bool m_closing = false;
};

// Opens `content` as a bottom sheet (options: sheet() or fullHeightSheet()) and returns what it
// closes with.
QCoro::Task<QVariant> showSheet(QWidget *context, QWidget *content, ModalOptions options = ModalOptions::sheet());
// Opens `content` as a dialog and returns what it closes with.
QCoro::Task<QVariant> showModalDialog(QWidget *context, QWidget *content,
                                      ModalOptions options = ModalOptions::dialog());

}  // namespace platform
