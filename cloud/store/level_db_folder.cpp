#include "cloud/store/level_db_folder.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <leveldb/env.h>
#include <leveldb/iterator.h>
#include <leveldb/options.h>
#include <leveldb/status.h>
#include <leveldb/table.h>

#include <memory>

namespace cloud {

leveldb::Options LevelDbFolder::options() {
    leveldb::Options options;
    options.create_if_missing = true;
    options.max_open_files = 64;
    // Damage is an error, not something to read past: a compaction that met a damaged block
    // would otherwise write what it could read over it, and the rest would be gone for good.
    options.paranoid_checks = true;
    return options;
}

QString LevelDbFolder::damaged(const QString &folder, const leveldb::Status &status) {
    return damaged(folder, QString::fromStdString(status.ToString()));
}

namespace {

// The table files of a database that cannot be read whole, each with what reading it met.
QStringList damagedTables(const QString &folder) {
    QStringList out;
    leveldb::Env *env = leveldb::Env::Default();
    for (const QFileInfo &file :
         QDir(folder).entryInfoList({QStringLiteral("*.ldb"), QStringLiteral("*.sst")}, QDir::Files, QDir::Name)) {
        const std::string name = file.absoluteFilePath().toStdString();
        leveldb::RandomAccessFile *raw = nullptr;
        leveldb::Status status = env->NewRandomAccessFile(name, &raw);
        std::unique_ptr<leveldb::RandomAccessFile> access(raw);
        leveldb::Table *table = nullptr;
        if (status.ok())
            status = leveldb::Table::Open(leveldb::Options(), access.get(), static_cast<uint64_t>(file.size()), &table);
        std::unique_ptr<leveldb::Table> held(table);
        if (status.ok()) {
            leveldb::ReadOptions checked;
            checked.verify_checksums = true;
            checked.fill_cache = false;
            std::unique_ptr<leveldb::Iterator> it(held->NewIterator(checked));
            for (it->SeekToFirst(); it->Valid(); it->Next()) {
            }
            status = it->status();
        }
        if (!status.ok())
            out << QStringLiteral("%1: %2").arg(file.absoluteFilePath(), QString::fromStdString(status.ToString()));
    }
    return out;
}

}  // namespace

QString LevelDbFolder::findings(const QString &folder, const leveldb::Status &status) {
    return findings(folder, QString::fromStdString(status.ToString()));
}

QString LevelDbFolder::findings(const QString &folder, const QString &found) {
    if (found.contains(QLatin1String(".ldb")) || found.contains(QLatin1String(".sst"))) return found;
    const QStringList tables = damagedTables(folder);
    return tables.isEmpty() ? found : tables.join(QStringLiteral("; "));
}

QString LevelDbFolder::damaged(const QString &folder, const QString &found) {
    const QString dataDir = QFileInfo(folder).absolutePath();
    return QStringLiteral(
               "The data in %1 is damaged (%2). Nothing is served from a damaged data folder. "
               "\"zentavo-cloud check --data %3\" tells what is readable; \"zentavo-cloud recover --data "
               "%3 --to NEW_FOLDER\" copies it into a new data folder to serve from, or restore a backup.")
        .arg(folder, findings(folder, found), dataDir);
}

bool LevelDbFolder::isHeldElsewhere(const leveldb::Status &status) {
    // LevelDB names a failed lock "lock <file>"; every other failure on the LOCK file (it cannot
    // be made: a read-only file system, missing rights, a file where the folder should be)
    // names the file alone.
    return status.IsIOError() && status.ToString().rfind("IO error: lock ", 0) == 0;
}

}  // namespace cloud
