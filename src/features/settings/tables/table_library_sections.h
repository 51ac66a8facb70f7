#pragma once

// How the table library groups the active tables of a tables document into sections: the
// document's own location order first, "Bez lokacije" for tables without a location, then the
// locations only tables name; names compare ignoring case and surrounding blanks.

#include "features/settings/tables/table_def.h"

namespace settings::tables {

struct TableLibrarySection {
    QString name;
    QList<TableDef> tables;
};

inline const QString kNoLocation = QStringLiteral("Bez lokacije");

QList<TableLibrarySection> tableLibrarySections(const TablesDoc &doc);

}  // namespace settings::tables
