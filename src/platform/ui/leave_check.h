#pragma once

#include <QtCore/QObject>

#include <qcoro/qcorotask.h>

#include <functional>

class QWidget;

namespace platform {

class Navigator;

// A page's say before the stack that holds it is thrown away as a whole (a pane switching to
// another screen), where no back request reaches the page: the pane asks every page of its
// navigator, top page first, and keeps its stack when one of them answers false (the user chose
// to stay). Installed on the page, it lives as long as the page.
class LeaveCheck : public QObject {
    Q_OBJECT
public:
    // Answers true when the page may go.
    using Check = std::function<QCoro::Task<bool>()>;
    static LeaveCheck *install(QWidget *page, Check check);

    QWidget *owner() const;
    QCoro::Task<bool> ask() const;

    // Asks the checks of every page on `navigator`, top page first, one after the other; true
    // when all agree (also when there are none, or the navigator goes away meanwhile).
    static QCoro::Task<bool> confirmLeave(Navigator *navigator);

private:
    LeaveCheck(QWidget *page, Check check);
    Check m_check;
};

}  // namespace platform
