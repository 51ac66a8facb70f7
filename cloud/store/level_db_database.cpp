#include "cloud/store/level_db_folder.h"
#include "cloud/store/level_db_records.h"
#include "cloud/store/store_database.h"
#include "platform/docs/model/docs_error.h"

#include <QtCore/QDataStream>
#include <QtCore/QDir>

#include <leveldb/db.h>
#include <leveldb/write_batch.h>

namespace cloud {

namespace {

// One folder that one process holds: every commit one synchronous write batch.
// A commit that only one server makes: nothing to take, and written when finished.
class LocalCommit final : public StoreDatabase::OpenCommit {
public:
    explicit LocalCommit(std::function<void(const QList<StoredCommit> &)> write) : m_write(std::move(write)) {}
    void finish(const QList<StoredCommit> &parts) override {
        if (m_write) m_write(parts);
    }

private:
    std::function<void(const QList<StoredCommit> &)> m_write;
};

class LevelDbDatabase final : public StoreDatabase {
public:
    explicit LevelDbDatabase(QString dataDir) : m_dataDir(std::move(dataDir)) {}

    bool open(QString *error) override {
        if (m_db) return true;
        if (!QDir().mkpath(m_dataDir)) {
            if (error) *error = QStringLiteral("Cannot create the data folder %1.").arg(m_dataDir);
            return false;
        }
        leveldb::Options options = LevelDbFolder::options();
        options.write_buffer_size = 8 << 20;
        leveldb::DB *db = nullptr;
        const leveldb::Status status = leveldb::DB::Open(options, folder().toStdString(), &db);
        if (!status.ok()) {
            const QString why = QString::fromStdString(status.ToString());
            if (error)
                *error = LevelDbFolder::isHeldElsewhere(status)
                             ? QStringLiteral("The data folder %1 is in use by another zentavo-cloud (%2).")
                                   .arg(m_dataDir, why)
                         : status.IsCorruption()
                             ? LevelDbFolder::damaged(folder(), status)
                             : QStringLiteral("Cannot open the documents in %1: %2").arg(m_dataDir, why);
            return false;
        }
        m_db.reset(db);
        return true;
    }

    void close() override { m_db.reset(); }

    void loadAll(const std::function<void(const QString &, StoredRow)> &each, ScopeMarks *marks) override {
        marks->clear();
        if (!m_db) return;
        // One pass over every block: keeping them in the block cache would only evict and free each
        // one again (the cache holds a few MB), which cost about as much as reading them.
        // Every block is checked against its checksum: a damaged one stops the start instead of
        // leaving its documents out without a word (a lost day of used slots would let a slot
        // be booked twice).
        leveldb::ReadOptions scan;
        scan.fill_cache = false;
        scan.verify_checksums = true;
        std::unique_ptr<leveldb::Iterator> it(m_db->NewIterator(scan));
        for (it->Seek(std::string(1, LevelDbRecords::kDocumentPrefix));
             it->Valid() && it->key()[0] == LevelDbRecords::kDocumentPrefix; it->Next()) {
            const leveldb::Slice key = it->key(), value = it->value();
            std::optional<StoredRow> row = LevelDbRecords::decode(value.data(), value.size());
            if (!row)
                throw docs::DocsError(
                    QStringLiteral("data-loss"),
                    LevelDbFolder::damaged(folder(), leveldb::Status::Corruption("a document's record is cut short",
                                                                                 key.ToString().substr(1))));
            each(LevelDbRecords::documentPath(key.ToString()), std::move(*row));
        }
        if (!it->status().ok())
            throw docs::DocsError(QStringLiteral("data-loss"), LevelDbFolder::damaged(folder(), it->status()));
        std::string last;
        leveldb::ReadOptions checked;
        checked.verify_checksums = true;
        const leveldb::Status read = m_db->Get(checked, LevelDbRecords::lastCommitKey(), &last);
        if (!read.ok() && !read.IsNotFound())
            throw docs::DocsError(QStringLiteral("data-loss"), LevelDbFolder::damaged(folder(), read));
        if (read.ok() && last.size() == 12) (*marks)[QString()].last = LevelDbRecords::getTime(last.data());
    }

    std::unique_ptr<OpenCommit> beginCommit(const QStringList &, const ScopeMarks &) override {
        return std::make_unique<LocalCommit>([this](const QList<StoredCommit> &parts) { write(parts); });
    }

private:
    void write(const QList<StoredCommit> &parts) {
        if (!m_db || parts.isEmpty()) return;  // never opened: memory only
        leveldb::WriteBatch batch;
        for (const StoredCommit &part : parts)
            for (const StoredCommit::Change &change : part.changes) {
                if (change.row)
                    batch.Put(LevelDbRecords::documentKey(change.path), LevelDbRecords::encode(*change.row));
                else batch.Delete(LevelDbRecords::documentKey(change.path));
            }
        std::string last;
        LevelDbRecords::putTime(last, parts.first().commitTime);
        batch.Put(LevelDbRecords::lastCommitKey(), last);
        leveldb::WriteOptions sync;
        sync.sync = true;
        const leveldb::Status status = m_db->Write(sync, &batch);
        if (!status.ok())
            throw docs::DocsError(
                QStringLiteral("unavailable"),
                QStringLiteral("The commit could not be stored: %1").arg(QString::fromStdString(status.ToString())));
    }

    QString folder() const { return QDir(m_dataDir).filePath(QStringLiteral("documents")); }

    QString m_dataDir;
    std::unique_ptr<leveldb::DB> m_db;
};

// Memory only: nothing kept.
class MemoryDatabase final : public StoreDatabase {
public:
    bool open(QString *) override { return true; }
    void close() override {}
    void loadAll(const std::function<void(const QString &, StoredRow)> &, ScopeMarks *marks) override {
        marks->clear();
    }
    std::unique_ptr<OpenCommit> beginCommit(const QStringList &, const ScopeMarks &) override {
        return std::make_unique<LocalCommit>(nullptr);
    }
};

}  // namespace

std::unique_ptr<StoreDatabase> StoreDatabase::levelDb(const QString &dataDir) {
    if (dataDir.isEmpty()) return std::make_unique<MemoryDatabase>();
    return std::make_unique<LevelDbDatabase>(dataDir);
}

QByteArray StoredCommit::encode() const {
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s.setVersion(QDataStream::Qt_6_4);
    s << quint8(1) << written << qint32(changes.size());
    for (const Change &c : changes) {
        s << c.path << c.row.has_value();
        if (c.row)
            s << c.row->blob << c.row->createTime.seconds << c.row->createTime.nanoseconds << c.row->updateTime.seconds
              << c.row->updateTime.nanoseconds;
    }
    return out;
}

std::optional<StoredCommit> StoredCommit::decode(const QByteArray &bytes) {
    QDataStream s(bytes);
    s.setVersion(QDataStream::Qt_6_4);
    quint8 version = 0;
    qint32 count = 0;
    StoredCommit out;
    s >> version >> out.written >> count;
    if (version != 1 || count < 0) return std::nullopt;
    for (qint32 i = 0; i < count && s.status() == QDataStream::Ok; ++i) {
        Change c;
        bool hasRow = false;
        s >> c.path >> hasRow;
        if (hasRow) {
            StoredRow row;
            s >> row.blob >> row.createTime.seconds >> row.createTime.nanoseconds >> row.updateTime.seconds >>
                row.updateTime.nanoseconds;
            c.row = std::move(row);
        }
        out.changes.push_back(std::move(c));
    }
    if (s.status() != QDataStream::Ok) return std::nullopt;
    return out;
}

}  // namespace cloud
