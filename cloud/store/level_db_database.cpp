#include "cloud/store/level_db_folder.h"
#include "cloud/store/store_database.h"
#include "platform/docs/model/docs_error.h"

#include <QtCore/QDataStream>
#include <QtCore/QDir>

#include <leveldb/db.h>
#include <leveldb/write_batch.h>

#include <cstring>

namespace cloud {

namespace {

constexpr char kDocPrefix = 'd';
const std::string kLastCommitKey = "m:lastCommit";

std::string docKey(const QString &path) { return kDocPrefix + path.toStdString(); }

void putTime(std::string &out, const docs::Timestamp &t) {
    char b[12];
    std::memcpy(b, &t.seconds, 8);
    std::memcpy(b + 8, &t.nanoseconds, 4);
    out.append(b, 12);
}

docs::Timestamp getTime(const char *p) {
    qint64 s;
    qint32 ns;
    std::memcpy(&s, p, 8);
    std::memcpy(&ns, p + 8, 4);
    return docs::Timestamp(s, ns);
}

// One folder that one process holds: every commit one synchronous write batch.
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
        const leveldb::Status status =
            leveldb::DB::Open(options, QDir(m_dataDir).filePath(QStringLiteral("documents")).toStdString(), &db);
        if (!status.ok()) {
            const QString why = QString::fromStdString(status.ToString());
            if (error)
                *error = LevelDbFolder::isHeldElsewhere(status)
                             ? QStringLiteral("The data folder %1 is in use by another zentavo-cloud (%2).")
                                   .arg(m_dataDir, why)
                             : QStringLiteral("Cannot open the documents in %1: %2").arg(m_dataDir, why);
            return false;
        }
        m_db.reset(db);
        return true;
    }

    void close() override { m_db.reset(); }

    void loadAll(const std::function<void(const QString &, StoredRow)> &each, qint64 *sequence,
                 docs::Timestamp *lastCommit) override {
        *sequence = 0;
        if (!m_db) return;
        // One pass over every block: keeping them in the block cache would only evict and free each
        // one again (the cache holds a few MB), which cost about as much as reading them.
        leveldb::ReadOptions scan;
        scan.fill_cache = false;
        std::unique_ptr<leveldb::Iterator> it(m_db->NewIterator(scan));
        for (it->Seek(std::string(1, kDocPrefix)); it->Valid() && it->key()[0] == kDocPrefix; it->Next()) {
            const leveldb::Slice key = it->key(), value = it->value();
            if (value.size() < 24) continue;
            each(QString::fromUtf8(key.data() + 1, static_cast<qsizetype>(key.size() - 1)),
                 StoredRow{QByteArray(value.data() + 24, static_cast<qsizetype>(value.size() - 24)),
                           getTime(value.data()), getTime(value.data() + 12)});
        }
        std::string last;
        if (m_db->Get(leveldb::ReadOptions(), kLastCommitKey, &last).ok() && last.size() == 12)
            *lastCommit = getTime(last.data());
    }

    std::optional<QList<StoredCommit>> beginCommit(qint64, docs::Timestamp *) override { return QList<StoredCommit>{}; }
    void abortCommit() override {}

    void finishCommit(const StoredCommit &commit) override {
        if (!m_db) return;  // never opened: memory only
        leveldb::WriteBatch batch;
        for (const StoredCommit::Change &change : commit.changes) {
            if (change.row) {
                std::string value;
                value.reserve(24 + static_cast<size_t>(change.row->blob.size()));
                putTime(value, change.row->createTime);
                putTime(value, change.row->updateTime);
                value.append(change.row->blob.constData(), static_cast<size_t>(change.row->blob.size()));
                batch.Put(docKey(change.path), value);
            } else {
                batch.Delete(docKey(change.path));
            }
        }
        std::string last;
        putTime(last, commit.commitTime);
        batch.Put(kLastCommitKey, last);
        leveldb::WriteOptions sync;
        sync.sync = true;
        const leveldb::Status status = m_db->Write(sync, &batch);
        if (!status.ok())
            throw docs::DocsError(
                QStringLiteral("unavailable"),
                QStringLiteral("The commit could not be stored: %1").arg(QString::fromStdString(status.ToString())));
    }

private:
    QString m_dataDir;
    std::unique_ptr<leveldb::DB> m_db;
};

// Memory only: nothing kept.
class MemoryDatabase final : public StoreDatabase {
public:
    bool open(QString *) override { return true; }
    void close() override {}
    void loadAll(const std::function<void(const QString &, StoredRow)> &, qint64 *sequence,
                 docs::Timestamp *) override {
        *sequence = 0;
    }
    std::optional<QList<StoredCommit>> beginCommit(qint64, docs::Timestamp *) override { return QList<StoredCommit>{}; }
    void finishCommit(const StoredCommit &) override {}
    void abortCommit() override {}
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
