#include "features/settings/tables/table_library_sections.h"

namespace settings::tables {

namespace {
QString key(const QString &name) { return name.trimmed().toLower(); }
}  // namespace

QList<TableLibrarySection> tableLibrarySections(const TablesDoc &doc) {
    // Groups in the order their names first occur, each with its tables in document order.
    QList<QPair<QString, QList<TableDef>>> groups;
    for (const TableDef &t : doc.tables) {
        if (!t.active) continue;
        QString location = t.location.trimmed();
        if (location.isEmpty()) location = kNoLocation;
        auto it = std::find_if(groups.begin(), groups.end(), [&](const auto &g) { return g.first == location; });
        if (it == groups.end()) groups.append({location, {t}});
        else it->second.append(t);
    }

    QStringList order;
    for (const QString &name : doc.locations)
        if (!name.trimmed().isEmpty()) order << name;
    auto listed = [&](const QString &name) {
        return std::any_of(order.cbegin(), order.cend(), [&](const QString &o) { return key(o) == key(name); });
    };
    const bool hasNoLocation =
        std::any_of(groups.cbegin(), groups.cend(), [](const auto &g) { return g.first == kNoLocation; });
    // A listed location named like the fallback already gathers those tables: it is not listed twice.
    if (hasNoLocation && !listed(kNoLocation)) order << kNoLocation;
    for (const auto &g : groups)
        if (!listed(g.first)) order << g.first;

    QList<TableLibrarySection> sections;
    for (const QString &name : order) {
        TableLibrarySection section{name, {}};
        for (const auto &g : groups)
            if (key(g.first) == key(name)) section.tables += g.second;
        sections << section;
    }
    return sections;
}

}  // namespace settings::tables
