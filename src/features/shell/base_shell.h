#pragma once

#include "features/shell/home_double_back.h"

#include <QtCore/QPointer>
#include <QtWidgets/QFrame>
#include <QtWidgets/QWidget>

class QHBoxLayout;

namespace core {
class AppContext;
}

namespace shell {

class Sidebar;

// The shell's layout: the sidebar at the left and the content card with the shell's pages.
// Follows the location, the window width, the theme, the session and the calendar's
// full-screen switch.
class WindowsNav : public QWidget {
    Q_OBJECT
public:
    WindowsNav(core::AppContext &context, QWidget *child, QWidget *parent = nullptr);

    QWidget *child() const { return m_child; }
    Sidebar *sidebar() const { return m_sidebar; }
    QFrame *contentCard() const { return m_card; }

    int selectedIndex() const { return m_selectedIndex; }
    bool isDense() const { return m_dense; }
    bool isFullScreen() const { return m_fullScreen; }
    // The content card's key: location | brightness | business path (or "no-store-selected").
    QString contentKey() const { return m_contentKey; }
    QMargins contentMargins() const;

    void refresh();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QString location() const;
    void onSidebarSelected(int index);

    core::AppContext &m_context;
    QWidget *m_child;
    Sidebar *m_sidebar;
    QWidget *m_cardHost;
    QFrame *m_card;
    QHBoxLayout *m_layout;
    int m_selectedIndex = 0;
    bool m_dense = false;
    bool m_fullScreen = false;
    QString m_contentKey;
};

// The frame of every signed-in page. Its back rule covers the whole shell: on the home page the
// double-back rule, anywhere else a move to "/home".
class BaseShell : public QWidget {
    Q_OBJECT
public:
    BaseShell(core::AppContext &context, QWidget *child, QWidget *parent = nullptr);

    WindowsNav *nav() const { return m_nav; }

private:
    // The router's current location.
    QString loc() const;
    // Answers a back request for the whole shell: false, which means it is taken.
    bool onWillPop();

    core::AppContext &m_context;
    WindowsNav *m_nav;
    HomeDoubleBack m_homeBack;
};

}  // namespace shell
