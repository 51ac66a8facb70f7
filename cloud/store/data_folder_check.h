#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace cloud {

// One LevelDB database of a data folder, as a check or a recovery read it.
struct DatabaseScan {
    QString name;    // "documents" or "accounts"
    QString folder;  // where it is
    bool present = false;
    qint64 records = 0;  // read whole
    // Read past their checksums but not whole: a document whose record is cut short or whose
    // fields do not decode. Left out of a recovery.
    qint64 damagedRecords = 0;
    // What could not be read at all, as LevelDB names it (the file included); empty when
    // nothing. Only the first such place is named.
    QString damage;
    // A recovery that could not open the database itself rebuilt it from its tables first.
    bool rebuilt = false;

    bool whole() const { return damage.isEmpty() && damagedRecords == 0; }
};

// The data folder's databases read as the server reads them at its start, every block against
// its checksum: what is whole, what is damaged, and a copy of what is readable into a new data
// folder. Both take the folder's databases as the server does, so no server may hold it.
class DataFolderCheck {
public:
    // nullopt (and *error) when the folder cannot be read for another reason than damage: it is
    // no data folder, or a server holds it.
    static std::optional<QList<DatabaseScan>> check(const QString &dataDir, QString *error);

    // Writes into `toDir` (missing or empty, not inside `dataDir`) every whole record of the
    // folder's databases and every other file of the folder as it is (keys, the outbox,
    // pictures, settings). The folder itself is left as it was, apart from what opening its
    // databases does. What a damaged block held is not there: of a document changed since it
    // was written, an earlier version may be.
    static std::optional<QList<DatabaseScan>> recover(const QString &dataDir, const QString &toDir, QString *error);
};

}  // namespace cloud
