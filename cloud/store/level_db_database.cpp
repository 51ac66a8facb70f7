#include "cloud/store/level_db_folder.h"
#include "cloud/store/level_db_records.h"
#include "cloud/store/store_database.h"
#include "platform/docs/model/docs_error.h"

#include <QtCore/QDataStream>
#include <QtCore/QDir>

#include <leveldb/db.h>
#include <leveldb/write_batch.h>

#include <algorithm>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace cloud {

namespace {

struct LastLoadParts {
    std::mutex mutex;
    std::vector<qsizetype> documents;
};

LastLoadParts &lastLoadParts() {
    static LastLoadParts last;
    return last;
}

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
        // The key range is read in parts side by side (reading and checking the blocks, and
        // copying each document out of them, is most of a start); the documents are handed on
        // part by part in key order, while the later parts are still being read.
        const std::vector<std::string> cuts = splitDocumentKeys();
        std::vector<LoadPart> parts(cuts.size() + 1);
        std::vector<std::thread> readers;
        struct JoinAll {
            std::vector<std::thread> &threads;
            ~JoinAll() {
                for (std::thread &t : threads)
                    if (t.joinable()) t.join();
            }
        } joinAll{readers};
        for (size_t i = 1; i < parts.size(); ++i)
            readers.emplace_back(&LevelDbDatabase::readPart, this, cuts[i - 1],
                                 i < cuts.size() ? cuts[i] : std::string(), &parts[i]);
        readPart(std::string(1, LevelDbRecords::kDocumentPrefix), cuts.empty() ? std::string() : cuts.front(),
                 &parts[0]);
        std::optional<docs::DocsError> failure;
        std::vector<qsizetype> sizes;
        for (size_t i = 0; i < parts.size(); ++i) {
            if (i > 0) readers[i - 1].join();
            LoadPart &part = parts[i];
            sizes.push_back(qsizetype(part.rows.size()));
            if (!failure) {
                for (auto &[path, row] : part.rows) each(path, std::move(row));
                if (!part.failure.isEmpty()) failure = docs::DocsError(QStringLiteral("data-loss"), part.failure);
            }
            part.rows = {};
        }
        {
            std::lock_guard<std::mutex> lock(lastLoadParts().mutex);
            lastLoadParts().documents = std::move(sizes);
        }
        if (failure) throw *failure;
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

    struct LoadPart {
        std::vector<std::pair<QString, StoredRow>> rows;
        QString failure;  // why reading stopped; the rows before it are good
    };

    // The documents from `from` up to `to` (empty: to the last), every block checked against its
    // checksum: a damaged one stops the start instead of leaving its documents out without a
    // word (a lost day of used slots would let a slot be booked twice). Blocks are not kept in
    // the block cache: it holds a few MB, and evicting and freeing each one again cost about as
    // much as reading it.
    void readPart(const std::string &from, const std::string &to, LoadPart *part) const {
        leveldb::ReadOptions scan;
        scan.fill_cache = false;
        scan.verify_checksums = true;
        std::unique_ptr<leveldb::Iterator> it(m_db->NewIterator(scan));
        const leveldb::Slice end(to);
        for (it->Seek(from); it->Valid() && it->key()[0] == LevelDbRecords::kDocumentPrefix &&
                             (to.empty() || it->key().compare(end) < 0);
             it->Next()) {
            const leveldb::Slice key = it->key(), value = it->value();
            std::optional<StoredRow> row = LevelDbRecords::decode(value.data(), value.size());
            if (!row) {
                part->failure = LevelDbFolder::damaged(
                    folder(),
                    leveldb::Status::Corruption("a document's record is cut short", key.ToString().substr(1)));
                return;
            }
            part->rows.emplace_back(QString::fromUtf8(key.data() + 1, static_cast<qsizetype>(key.size() - 1)),
                                    std::move(*row));
        }
        if (!it->status().ok()) part->failure = LevelDbFolder::damaged(folder(), it->status());
    }

    // Keys that cut the documents into parts of about the same size on disk, in key order; none
    // for a store small enough to read in one go. The sizes come from the tables' indexes, so
    // the cuts are only as even as those (what is not yet in a table counts for nothing).
    std::vector<std::string> splitDocumentKeys() const {
        const uint64_t kPartBytes = uint64_t(std::max<qint64>(1, levelDbLoadPartBytes().load()));
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        const std::string lo(1, LevelDbRecords::kDocumentPrefix), hi(1, LevelDbRecords::kDocumentPrefix + 1);
        const leveldb::Range whole(lo, hi);
        uint64_t total = 0;
        m_db->GetApproximateSizes(&whole, 1, &total);
        const int count = int(std::min<uint64_t>(std::min(cores, 4u), total / kPartBytes));
        if (count < 2) return {};
        leveldb::ReadOptions peek;
        peek.fill_cache = false;
        std::unique_ptr<leveldb::Iterator> it(m_db->NewIterator(peek));
        it->Seek(lo);
        if (!it->Valid() || it->key()[0] != LevelDbRecords::kDocumentPrefix) return {};
        const std::string first = it->key().ToString();
        it->Seek(hi);
        if (it->Valid()) it->Prev();
        else it->SeekToLast();
        if (!it->Valid() || it->key()[0] != LevelDbRecords::kDocumentPrefix) return {};
        const std::string last = it->key().ToString();
        auto sizeBelow = [&](const std::string &key) {
            const leveldb::Range range(lo, key);
            uint64_t size = 0;
            m_db->GetApproximateSizes(&range, 1, &size);
            return size;
        };
        // Each cut is found by halving the keys between two bounds, the keys taken as fractions
        // written in bytes: paths share long beginnings ("business_sa/b12/reservations_slots/")
        // and differ only far in, so no fixed number of bytes after a common prefix tells the
        // documents of a large store apart. Halving stops once the bounds hold less than a
        // small share of a part (the sizes are only as fine as a table's blocks anyway).
        const uint64_t closeEnough = std::max<uint64_t>(1, total / uint64_t(count) / 32);
        std::vector<std::string> cuts;
        std::string low = first;
        for (int c = 1; c < count; ++c) {
            const uint64_t target = total * uint64_t(c) / uint64_t(count);
            std::string a = low, b = last;
            uint64_t sizeA = sizeBelow(a), sizeB = sizeBelow(b);
            for (int step = 1; step <= 512 && sizeB - std::min(sizeB, sizeA) > closeEnough; ++step) {
                // One large document between the bounds: nothing left to cut.
                if (step % 16 == 0) {
                    it->Seek(a);
                    if (!it->Valid() || it->key().compare(b) >= 0) break;
                }
                std::string mid = midKey(a, b);
                if (mid <= a || mid >= b) break;
                const uint64_t size = sizeBelow(mid);
                if (size < target) {
                    a = std::move(mid);
                    sizeA = size;
                } else {
                    b = std::move(mid);
                    sizeB = size;
                }
            }
            // A key of its own: the first document at or after the cut.
            it->Seek(b);
            if (!it->Valid() || it->key()[0] != LevelDbRecords::kDocumentPrefix) continue;
            std::string cut = it->key().ToString();
            if (cut <= first || cut > last || (!cuts.empty() && cut <= cuts.back())) continue;
            low = cut;
            cuts.push_back(std::move(cut));
        }
        return cuts;
    }

    // The key halfway between a < b, their bytes read as the digits of fractions in base 256;
    // one byte longer than the longer of them, so that it lies strictly between them whenever
    // any key does.
    static std::string midKey(const std::string &a, const std::string &b) {
        const size_t n = std::max(a.size(), b.size()) + 1;
        std::string sum(n, '\0');
        unsigned carry = 0;
        for (size_t i = n; i-- > 0;) {
            const unsigned digit = carry + (i < a.size() ? static_cast<unsigned char>(a[i]) : 0u) +
                                   (i < b.size() ? static_cast<unsigned char>(b[i]) : 0u);
            sum[i] = static_cast<char>(digit & 0xff);
            carry = digit >> 8;
        }
        std::string mid(n, '\0');
        unsigned rest = carry;
        for (size_t i = 0; i < n; ++i) {
            const unsigned v = rest << 8 | static_cast<unsigned char>(sum[i]);
            mid[i] = static_cast<char>(v >> 1);
            rest = v & 1;
        }
        while (mid.size() > 1 && mid.back() == '\0') mid.pop_back();
        return mid;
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

std::atomic<qint64> &StoreDatabase::levelDbLoadPartBytes() {
    // Enough to keep small stores in one pass; 100,000 documents (about 60 MB on disk) go in
    // four parts.
    static std::atomic<qint64> bytes{12 << 20};
    return bytes;
}

std::vector<qsizetype> StoreDatabase::lastLevelDbLoadParts() {
    std::lock_guard<std::mutex> lock(lastLoadParts().mutex);
    return lastLoadParts().documents;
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
