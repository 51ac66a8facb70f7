#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QFrame>

#include <functional>

class QLabel;
class QToolButton;

namespace platform {

// A card in the window's top right corner (20 from the top and from the right edge), above
// every page, sheet and dialog, that reacts to a click. One per window: a new toast replaces the
// one on screen at once.
class Toast : public QWidget {
    Q_OBJECT
public:
    // Shows `content` (the toast takes it) in the window of `context`. `durationMs` 0 keeps it
    // until it is dismissed or replaced. A click anywhere on it that no button inside takes
    // runs `onClick`; the toast stays unless `onClick` dismisses it.
    static Toast *show(QWidget *context, QWidget *content, int durationMs = 0, std::function<void()> onClick = {});
    // The toast on screen in the window of `context`, or null.
    static Toast *current(QWidget *context);
    // Dismisses the toast that holds `widget` (for a close button inside the content).
    static bool dismissToastOf(const QWidget *widget);

    QWidget *content() const { return m_content; }
    void dismiss();

signals:
    void clicked();
    void closed();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    friend class ToastHost;
    Toast(QWidget *content, std::function<void()> onClick);
    void place();

    QWidget *m_content;
    std::function<void()> m_onClick;
    bool m_pressed = false;
    bool m_closed = false;
};

// The usual toast content: an icon in a tinted rounded square, a bold title (at most two lines)
// with the body below it (at most three lines), and a close button; 360 wide, rounded, with a
// shadow. The close button dismisses the toast it is shown in.
class ToastCard : public QFrame {
    Q_OBJECT
public:
    ToastCard(const QString &iconName, const QString &title, const QString &body, const QString &closeTooltip,
              QWidget *parent = nullptr);

    QString title() const;
    QString body() const;

signals:
    void closeRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_title;
    QLabel *m_body;
    QToolButton *m_close;
};

}  // namespace platform
