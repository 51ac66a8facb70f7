/*
 * Keeps the fixed table of shell tabs and answers questions about locations from it. The table is
 * built on first use and the list of roots is derived from it, so a changed root reaches the
 * prefix tests without further edits. The content key is built from its arguments alone and does
 * not consult the table.
 */
#include "features/shell/shell_locations.h"

namespace shell {

const QList<ShellTab> &ShellTabs::all() {
    using Shown = ShellTab::Shown;
    // A row's position must equal its index constant: at() looks rows up by position, and the
    // sidebar finds its items the same way.
    static const QList<ShellTab> tabs{
        {home, QStringLiteral("/home"), QStringLiteral("HomePage"), QStringLiteral("Početna"), QStringLiteral("Home"),
         QStringLiteral("home")},
        {reports, QStringLiteral("/reports"), QStringLiteral("ReportsRouterPage"), QStringLiteral("Izvještaji"),
         QStringLiteral("Reports"), QStringLiteral("bar_chart"), Shown::WithReports},
        {calendar, QStringLiteral("/calendar"), QStringLiteral("CalendarRouterPage"), QStringLiteral("Kalendar"),
         QStringLiteral("Calendar"), QStringLiteral("calendar_month")},
        {magacin, QStringLiteral("/magacin"), QStringLiteral("MagacinPage"), QStringLiteral("Prodaja"),
         QStringLiteral("Prodaja"), QStringLiteral("storefront"), Shown::WithMagacin},
        {clients, QStringLiteral("/clients"), QStringLiteral("ClientsRouterPage"), QStringLiteral("Klijenti"),
         QStringLiteral("Clients"), QStringLiteral("people")},
        {settings, QStringLiteral("/settings"), QStringLiteral("SettingsRouterPage"), QStringLiteral("Postavke"),
         QStringLiteral("Settings"), QStringLiteral("settings")},
        {notifications, QStringLiteral("/notifications"), QStringLiteral("NotificationsPage"),
         QStringLiteral("Notifikacije aplikacije"), QStringLiteral("App notifications"),
         QStringLiteral("notifications"), Shown::Always, true},
    };
    return tabs;
}

// An index outside the table, such as -1 or 7, gives the home row instead of failing.
const ShellTab &ShellTabs::at(int index) { return all().at(index >= 0 && index < all().size() ? index : home); }

const QStringList &ShellTabs::roots() {
    static const QStringList list = [] {
        QStringList out;
        for (const ShellTab &tab : all()) out << tab.root;
        return out;
    }();
    return list;
}

QString ShellTabs::rootOf(int index) { return at(index).root; }

// For "/clients" in the dark theme with no store this gives "/clients|dark|no-store-selected".
QString shellContentKey(const QString &location, bool isDark, const std::optional<QString> &businessPath) {
    return location + u'|' + (isDark ? QStringLiteral("dark") : QStringLiteral("light")) + u'|' +
           (businessPath ? *businessPath : QStringLiteral("no-store-selected"));
}

namespace detail {

// A plain prefix test, so "/clients/42" gives 4. An unknown location gives 0, the same as home;
// isTab() tells the two apart.
int locationToIndex(const QString &location) {
    const QStringList &roots = ShellTabs::roots();
    for (int i = 0; i < roots.size(); ++i)
        if (location.startsWith(roots.at(i))) return i;
    return 0;
}

// Stricter than the prefix test: "/home?x=1" is home, "/home/x" is not.
bool isHome(const QString &location) {
    const QString root = ShellTabs::rootOf(ShellTabs::home);
    return location == root || location.startsWith(root + u'?');
}

bool isTab(const QString &location) {
    for (const QString &root : ShellTabs::roots())
        if (location.startsWith(root)) return true;
    return false;
}

}  // namespace detail

}  // namespace shell
