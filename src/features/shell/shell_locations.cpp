#include "features/shell/shell_locations.h"

namespace shell {

const QStringList &ShellTabs::roots() {
    static const QStringList list{QStringLiteral("/home"),     QStringLiteral("/reports"),
                                  QStringLiteral("/calendar"), QStringLiteral("/magacin"),
                                  QStringLiteral("/clients"),  QStringLiteral("/settings"),
                                  QStringLiteral("/notifications")};
    return list;
}

QString ShellTabs::rootOf(int index) {
    return index >= 0 && index < roots().size() ? roots().at(index) : roots().first();
}

QString shellContentKey(const QString &location, bool isDark, const std::optional<QString> &businessPath) {
    return location + u'|' + (isDark ? QStringLiteral("dark") : QStringLiteral("light")) + u'|' +
           (businessPath ? *businessPath : QStringLiteral("no-store-selected"));
}

namespace detail {

int _locationToIndex(const QString &location) {
    const QStringList &roots = ShellTabs::roots();
    for (int i = 0; i < roots.size(); ++i)
        if (location.startsWith(roots.at(i))) return i;
    return 0;
}

bool _isHome(const QString &location) {
    return location == QLatin1String("/home") || location.startsWith(QLatin1String("/home?"));
}

bool _isTab(const QString &location) {
    for (const QString &root : ShellTabs::roots())
        if (location.startsWith(root)) return true;
    return false;
}

}  // namespace detail

}  // namespace shell
