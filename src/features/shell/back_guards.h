#pragma once

#include "features/shell/home_double_back.h"

#include <QtWidgets/QWidget>

#include <functional>

namespace shell {

// How the desk closes itself after the second back request on the home page: by closing its
// window (which ends the run as a click on "close" does). Tests set their own.
class ShellExit {
public:
    static void request(QWidget *context);
    static void setHandlerForTesting(std::function<void()> handler);
};

// The notice of the first back request on the home page.
void showPressAgainToExit(QWidget *context);

namespace detail {

// Around the home page: back requests follow the double-back rule; the page never pops.
class HomeDoubleBackExitGuard : public QWidget {
    Q_OBJECT
public:
    explicit HomeDoubleBackExitGuard(QWidget *page, QWidget *parent = nullptr);
    QWidget *page() const { return m_page; }

    void _handleBack();
    void _showSnack();

private:
    QWidget *m_page;
    HomeDoubleBack m_rule;
};

// Around a tab's root page: a back request pops the router's top page when there is one to pop,
// else goes to "/home". The page never pops by itself.
class TabBackToHomeGuard : public QWidget {
    Q_OBJECT
public:
    TabBackToHomeGuard(QWidget *page, const QString &tabRoot, QWidget *parent = nullptr);
    QWidget *page() const { return m_page; }
    QString tabRoot() const { return m_tabRoot; }

private:
    QWidget *m_page;
    QString m_tabRoot;
};

}  // namespace detail

}  // namespace shell
