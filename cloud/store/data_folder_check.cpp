/*
 * Reads the LevelDB databases of a data folder record by record, counts what is whole and what is
 * damaged, and for a recovery copies the whole records into new databases elsewhere. check and
 * recover share scanFolder, which runs scanDatabase for each entry of kDatabases; an empty target
 * path means reading only. Damage is a finding kept in the DatabaseScan, while a false or nullopt
 * result means the run could not be done. A recovery writes the databases first and copies the
 * remaining files after them.
 */
#include "cloud/store/data_folder_check.h"

#include "cloud/store/document_store.h"
#include "cloud/store/level_db_folder.h"
#include "cloud/store/level_db_records.h"
#include "platform/docs/model/docs_error.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <leveldb/db.h>
#include <leveldb/write_batch.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace cloud {

namespace {

struct Database {
    const char *name;
    const char *folder;
    bool documents;
};

// The data folder's LevelDB databases, each a folder of its own.
const Database kDatabases[] = {{"documents", "documents", true}, {"accounts", "auth/accounts", false}};

using Keep = std::function<bool(const leveldb::Slice &key, const leveldb::Slice &value)>;

// Whether a record is whole: a document's record decodes; the rest is taken as read.
bool isWhole(const Database &database, const leveldb::Slice &key, const leveldb::Slice &value) {
    if (!database.documents || key.empty() || key[0] != LevelDbRecords::kDocumentPrefix) return true;
    const std::optional<StoredRow> row = LevelDbRecords::decode(value.data(), value.size());
    if (!row) return false;
    // Decoding runs only for its outcome: the fields are thrown away, and a DocsError means the
    // blob inside an otherwise readable row is damaged.
    try {
        StoredDocument{LevelDbRecords::documentPath(key.ToString()), row->blob, row->createTime, row->updateTime}
            .decode();
        return true;
    } catch (const docs::DocsError &) {
        return false;
    }
}

// In the documents database only keys with the document prefix count, so the totals are numbers of
// documents; records with other keys are still copied, since isWhole passes them. In the accounts
// database each record counts.
bool counts(const Database &database, const leveldb::Slice &key) {
    return !database.documents || (!key.empty() && key[0] == LevelDbRecords::kDocumentPrefix);
}

// Reads every record of an open database against its checksums, handing the whole ones to `keep`.
bool readAll(leveldb::DB &db, const Database &database, DatabaseScan &scan, const Keep &keep, QString *error) {
    leveldb::ReadOptions checked;
    checked.verify_checksums = true;
    // A full scan would push everything else out of the block cache and gain nothing by it.
    checked.fill_cache = false;
    std::unique_ptr<leveldb::Iterator> it(db.NewIterator(checked));
    // A damaged block is passed over: the iterator goes on with the next one and tells of the
    // first it met at the end.
    for (it->SeekToFirst(); it->Valid(); it->Next()) {
        // Both slices hold only until the iterator moves on, so `keep` has to copy what it needs;
        // WriteBatch::Put does.
        const leveldb::Slice key = it->key(), value = it->value();
        const bool whole = isWhole(database, key, value);
        if (counts(database, key)) (whole ? scan.records : scan.damagedRecords) += 1;
        // `keep` is empty in a check, so nothing is written then. Its false means a failed write,
        // the one case in which readAll fails: damage met in reading still gives true.
        if (whole && keep && !keep(key, value)) {
            if (error) *error = QStringLiteral("Cannot write the recovered %1.").arg(QLatin1String(database.name));
            return false;
        }
    }
    if (!it->status().ok()) scan.damage = LevelDbFolder::findings(scan.folder, it->status());
    return true;
}

// Opens a database of the folder; a held folder is an error, a damaged one a finding.
std::unique_ptr<leveldb::DB> openDatabase(const QString &folder, leveldb::Status *status) {
    leveldb::Options options = LevelDbFolder::options();
    options.create_if_missing = false;
    leveldb::DB *db = nullptr;
    *status = leveldb::DB::Open(options, folder.toStdString(), &db);
    return std::unique_ptr<leveldb::DB>(db);
}

QString heldText(const QString &dataDir) {
    return QStringLiteral(
               "The data folder %1 is in use by a running zentavo-cloud server (or a desk that runs "
               "the backend inside itself). Stop it first, then run this command again.")
        .arg(dataDir);
}

// Copies a folder and everything below it but the folders of `skipped`, with their permissions.
bool copyTree(const QString &from, const QString &to, const QStringList &skipped, QString *error) {
    if (!QDir().mkpath(to) || !QFile::setPermissions(to, QFile::permissions(from))) {
        if (error) *error = QStringLiteral("Cannot make the folder %1.").arg(to);
        return false;
    }
    for (const QFileInfo &entry :
         QDir(from).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const QString target = QDir(to).filePath(entry.fileName());
        // Compared as text, so `skipped` must hold absolute paths spelled as those below `from`.
        // With auth/accounts skipped, auth is still entered and its other files are copied.
        if (skipped.contains(entry.absoluteFilePath())) continue;
        // A link to a folder is not entered, so a link that points back up cannot make the
        // recursion endless.
        if (entry.isDir() && !entry.isSymLink()) {
            if (!copyTree(entry.absoluteFilePath(), target, skipped, error)) return false;
        } else if (!QFile::copy(entry.absoluteFilePath(), target) ||
                   !QFile::setPermissions(target, entry.permissions())) {
            if (error) *error = QStringLiteral("Cannot copy %1 to %2.").arg(entry.absoluteFilePath(), target);
            return false;
        }
    }
    return true;
}

// Everything of the data folder but its databases, where it was; the new databases' folders
// take the permissions of the old ones.
bool copyTheRest(const QString &dataDir, const QString &toDir, QString *error) {
    QStringList databases;
    for (const Database &database : kDatabases) {
        const QString folder = QFileInfo(QDir(dataDir).filePath(QLatin1String(database.folder))).absoluteFilePath();
        databases << folder;
        // The new folder exists already, because scanDatabase has made it; a database missing from
        // the old data folder has no permissions to pass on.
        if (QFileInfo::exists(folder))
            QFile::setPermissions(QDir(toDir).filePath(QLatin1String(database.folder)), QFile::permissions(folder));
    }
    return copyTree(QFileInfo(dataDir).absoluteFilePath(), toDir, databases, error);
}

// Writes records into a new database, a batch at a time, and makes them durable at the end.
class Writer {
public:
    bool open(const QString &folder) {
        leveldb::Options options = LevelDbFolder::options();
        // Opening fails instead of mixing the recovered records into a database that is already
        // there.
        options.error_if_exists = true;
        leveldb::DB *db = nullptr;
        m_status = leveldb::DB::Open(options, folder.toStdString(), &db);
        m_db.reset(db);
        return m_status.ok();
    }
    bool put(const leveldb::Slice &key, const leveldb::Slice &value) {
        m_batch.Put(key, value);
        // Every 1000th record writes the batch out: 2500 records make two writes of 1000, and the
        // last 500 wait for the caller's flush(true).
        return ++m_pending < 1000 || flush(false);
    }
    bool flush(bool sync) {
        leveldb::WriteOptions options;
        // The batches in between do not wait for the disk, which would slow a recovery down. The
        // last flush is needed even with nothing pending, as an empty batch still carries the
        // sync.
        options.sync = sync;
        m_status = m_db->Write(options, &m_batch);
        m_batch.Clear();
        m_pending = 0;
        return m_status.ok();
    }
    QString failure() const { return QString::fromStdString(m_status.ToString()); }

private:
    std::unique_ptr<leveldb::DB> m_db;
    leveldb::WriteBatch m_batch;
    int m_pending = 0;
    leveldb::Status m_status;
};

// Reads one database; with `to`, writes what is whole there. A database that cannot be opened
// for its damage is rebuilt from its tables in a copy (LevelDB's repair), for a recovery only.
bool scanDatabase(const QString &dataDir, const Database &database, const QString &to, DatabaseScan &scan,
                  QString *error) {
    scan.name = QLatin1String(database.name);
    scan.folder = QDir(dataDir).filePath(QLatin1String(database.folder));
    scan.present = QFileInfo::exists(QDir(scan.folder).filePath(QStringLiteral("CURRENT")));
    Writer writer;
    const QString target = to.isEmpty() ? QString() : QDir(to).filePath(QLatin1String(database.folder));
    // LevelDB makes only the last folder of a path, so the parents come first: auth must be there
    // before auth/accounts.
    if (!to.isEmpty() && (!QDir().mkpath(QFileInfo(target).absolutePath()) || !writer.open(target))) {
        if (error) *error = QStringLiteral("Cannot make the new %1: %2").arg(scan.name, writer.failure());
        return false;
    }
    // A missing database is no error here, and a recovery still leaves an empty one in its place.
    // scanFolder fails when none is present.
    if (!scan.present) return to.isEmpty() || writer.flush(true);
    const Keep keep = to.isEmpty() ? Keep() : [&writer](const leveldb::Slice &k, const leveldb::Slice &v) {
        return writer.put(k, v);
    };

    leveldb::Status status;
    std::unique_ptr<leveldb::DB> db = openDatabase(scan.folder, &status);
    if (!status.ok() && LevelDbFolder::isHeldElsewhere(status)) {
        if (error) *error = heldText(dataDir);
        return false;
    }
    // Only corruption goes on as a finding; other failures, such as missing rights, say nothing
    // about the data and end the run.
    if (!status.ok() && !status.IsCorruption()) {
        if (error)
            *error = QStringLiteral("Cannot open %1: %2").arg(scan.folder, QString::fromStdString(status.ToString()));
        return false;
    }
    if (status.ok()) {
        if (!readAll(*db, database, scan, keep, error)) return false;
    } else {
        scan.damage = LevelDbFolder::findings(scan.folder, status);
        if (!to.isEmpty()) {
            // The damaged folder stays as it is; its copy is rebuilt and read.
            const QString copy = QDir(to).filePath(QStringLiteral(".rebuilding-") + QLatin1String(database.name));
            if (!copyTree(scan.folder, copy, {}, error)) return false;
            QFile::remove(QDir(copy).filePath(QStringLiteral("LOCK")));
            leveldb::Options options = LevelDbFolder::options();
            // RepairDB changes the folder it works on, hence the copy. If it fails, or the result
            // does not open, `rebuilt` is null, the new database stays empty and scan.rebuilt
            // stays false.
            const leveldb::Status repaired = leveldb::RepairDB(copy.toStdString(), options);
            leveldb::Status reopened;
            std::unique_ptr<leveldb::DB> rebuilt = repaired.ok() ? openDatabase(copy, &reopened) : nullptr;
            if (rebuilt) {
                // Read into a second scan so that `damage` keeps the reason the original did not
                // open; readAll may replace it with what it meets in the rebuilt copy. Only the
                // counts are taken over.
                DatabaseScan again = scan;
                if (!readAll(*rebuilt, database, again, keep, error)) return false;
                scan.records = again.records;
                scan.damagedRecords = again.damagedRecords;
                scan.rebuilt = true;
            }
            // Closed before its folder is deleted. On the early returns above the copy stays, and
            // recover removes it with the whole new folder.
            rebuilt.reset();
            QDir(copy).removeRecursively();
        }
    }
    if (!to.isEmpty() && !writer.flush(true)) {
        if (error) *error = QStringLiteral("Cannot write the new %1: %2").arg(scan.name, writer.failure());
        return false;
    }
    return true;
}

std::optional<QList<DatabaseScan>> scanFolder(const QString &dataDir, const QString &to, QString *error) {
    if (!QFileInfo(dataDir).isDir()) {
        if (error) *error = QStringLiteral("There is no data folder %1.").arg(dataDir);
        return std::nullopt;
    }
    QList<DatabaseScan> scans;
    for (const Database &database : kDatabases) {
        DatabaseScan scan;
        if (!scanDatabase(dataDir, database, to, scan, error)) return std::nullopt;
        scans << scan;
    }
    if (std::none_of(scans.cbegin(), scans.cend(), [](const DatabaseScan &s) { return s.present; })) {
        if (error) *error = QStringLiteral("%1 holds no data of the backend.").arg(dataDir);
        return std::nullopt;
    }
    return scans;
}

}  // namespace

std::optional<QList<DatabaseScan>> DataFolderCheck::check(const QString &dataDir, QString *error) {
    return scanFolder(dataDir, QString(), error);
}

std::optional<QList<DatabaseScan>> DataFolderCheck::recover(const QString &dataDir, const QString &toDir,
                                                            QString *error) {
    const QString from = QFileInfo(dataDir).canonicalFilePath();
    const QString to = QFileInfo(toDir).absoluteFilePath();
    // The slash keeps neighbours apart: for /srv/data, /srv/data/new is refused and /srv/data2 is
    // allowed.
    if (!from.isEmpty() && (to == from || to.startsWith(from + QLatin1Char('/')))) {
        if (error) *error = QStringLiteral("The new folder must lie outside %1.").arg(dataDir);
        return std::nullopt;
    }
    // Hidden files count too. The test also matters for the clean-up below: as the folder starts
    // empty, removing it on failure deletes only what this run wrote.
    if (QFileInfo::exists(to) &&
        !QDir(to).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (error) *error = QStringLiteral("%1 is not empty: name a new or empty folder.").arg(toDir);
        return std::nullopt;
    }
    if (!QFileInfo(dataDir).isDir()) {
        if (error) *error = QStringLiteral("There is no data folder %1.").arg(dataDir);
        return std::nullopt;
    }
    if (!QDir().mkpath(to) || !QFile::setPermissions(to, QFile::permissions(dataDir))) {
        if (error) *error = QStringLiteral("Cannot make the folder %1.").arg(toDir);
        return std::nullopt;
    }
    std::optional<QList<DatabaseScan>> scans = scanFolder(dataDir, to, error);
    // scanFolder comes first because copyTheRest sets permissions on the database folders it made.
    // By then each Writer is gone, so the new databases are closed.
    if (!scans || !copyTheRest(dataDir, to, error)) {
        QDir(to).removeRecursively();
        return std::nullopt;
    }
    return scans;
}

}  // namespace cloud
