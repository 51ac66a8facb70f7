/*
 * Asks the pages of a navigator in turn whether they may go: each check is a child object of its
 * page, so confirmLeave finds it in the object tree, and the first false answer ends the round.
 */
#include "platform/ui/leave_check.h"

#include "platform/ui/navigator.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

namespace platform {

LeaveCheck::LeaveCheck(QWidget *page, Check check) : QObject(page), m_check(std::move(check)) {}

LeaveCheck *LeaveCheck::install(QWidget *page, Check check) { return new LeaveCheck(page, std::move(check)); }

QWidget *LeaveCheck::owner() const { return qobject_cast<QWidget *>(parent()); }

QCoro::Task<bool> LeaveCheck::ask() const {
    if (!m_check) co_return true;
    auto task = m_check();
    const bool ok = co_await std::move(task);
    co_return ok;
}

QCoro::Task<bool> LeaveCheck::confirmLeave(Navigator *navigator) {
    if (!navigator) co_return true;
    QList<QPointer<LeaveCheck>> checks;
    const QList<QWidget *> pages = navigator->pages();
    for (auto it = pages.crbegin(); it != pages.crend(); ++it) {
        if (!*it) continue;
        // The search is recursive, so checks on widgets deeper in the page, such as a nested
        // navigator's pages, are asked too.
        for (LeaveCheck *check : (*it)->findChildren<LeaveCheck *>()) checks << check;
    }
    for (const QPointer<LeaveCheck> &check : checks) {
        // A check can be destroyed with its page while an earlier answer is awaited.
        if (!check) continue;
        auto task = check->ask();
        const bool ok = co_await std::move(task);
        if (!ok) co_return false;
    }
    co_return true;
}

}  // namespace platform
