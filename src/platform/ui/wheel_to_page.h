#pragma once

// A control inside a scrolling page that takes the mouse wheel only once the user has clicked
// into it (it has the focus): until then the wheel scrolls the page, so that a wheel turned
// over a calendar or a drop-down on its way down the page changes nothing.

#include <QtCore/QObject>
#include <QtCore/QPointer>

class QWidget;

namespace platform {

class WheelToPage : public QObject {
    Q_OBJECT
public:
    // Watches `control` and everything inside it; owned by `control`.
    static WheelToPage *install(QWidget *control);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit WheelToPage(QWidget *control);
    bool controlHasFocus() const;

    QPointer<QWidget> m_control;
};

}  // namespace platform
