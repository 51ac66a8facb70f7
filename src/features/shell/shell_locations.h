#pragma once

// Where a location stands in the desktop shell: which of the seven tabs it belongs to, and the
// key of the content card (a page whose key changes is made anew).

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace shell {

struct ShellTabs {
    static constexpr int home = 0;
    static constexpr int reports = 1;
    static constexpr int calendar = 2;
    static constexpr int magacin = 3;
    static constexpr int clients = 4;
    static constexpr int settings = 5;
    static constexpr int notifications = 6;
    static constexpr int count = 7;

    // The tab roots by index: "/home", "/reports", "/calendar", "/magacin", "/clients",
    // "/settings", "/notifications".
    static const QStringList &roots();
    static QString rootOf(int index);
};

// "<location>|<dark or light>|<business path, or no-store-selected>".
QString shellContentKey(const QString &location, bool isDark, const std::optional<QString> &businessPath);

namespace detail {

// The index of the first tab root that the location begins with, in index order; 0 when none.
int _locationToIndex(const QString &location);
// "/home", or a location beginning with "/home?".
bool _isHome(const QString &location);
// A location that begins with one of the tab roots.
bool _isTab(const QString &location);

}  // namespace detail

}  // namespace shell
