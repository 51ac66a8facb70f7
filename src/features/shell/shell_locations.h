#pragma once

// The seven tabs of the desktop shell, and where a location stands in it: which tab it belongs
// to, and the key of the content card (a page whose key changes is made anew).

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace shell {

// One tab: its place in the sidebar, the location root its pages live under, the page the root
// opens, its label and icon, and when the sidebar shows it.
struct ShellTab {
    enum class Shown {
        Always,
        WithReports,  // the selected store lets the user see reports
        WithMagacin,  // the warehouse is switched on
    };

    int index;
    QString root;
    QString pageName;
    QString labelBs;
    QString labelEn;
    QString icon;
    Shown shown = Shown::Always;
    bool unreadBadge = false;  // shows the count of unread notifications
};

// The one table of the tabs: the sidebar, the tab roots and the route table all read it.
struct ShellTabs {
    static constexpr int home = 0;
    static constexpr int reports = 1;
    static constexpr int calendar = 2;
    static constexpr int magacin = 3;
    static constexpr int clients = 4;
    static constexpr int settings = 5;
    static constexpr int notifications = 6;
    static constexpr int count = 7;

    // Every tab, by index.
    static const QList<ShellTab> &all();
    static const ShellTab &at(int index);
    // The tab roots by index: "/home", "/reports", "/calendar", "/magacin", "/clients",
    // "/settings", "/notifications".
    static const QStringList &roots();
    // The root of that tab; "/home" for an index outside the table.
    static QString rootOf(int index);
};

// "<location>|<dark or light>|<business path, or no-store-selected>".
QString shellContentKey(const QString &location, bool isDark, const std::optional<QString> &businessPath);

namespace detail {

// The index of the first tab root that the location begins with, in index order; 0 when none.
int locationToIndex(const QString &location);
// "/home", or a location beginning with "/home?".
bool isHome(const QString &location);
// A location that begins with one of the tab roots.
bool isTab(const QString &location);

}  // namespace detail

}  // namespace shell
