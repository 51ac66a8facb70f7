#pragma once

#include "cloud/store/store_database.h"

#include <QtCore/QString>

#include <cstring>
#include <optional>
#include <string>

namespace cloud {

// How the documents' LevelDB folder keeps a document: the key "d" and its path, the value its
// create and update times (12 bytes each: seconds, nanoseconds) and then the compact form; and
// the time of the last commit under its own key. The store and the data folder's check and
// recovery read and write it alike.
class LevelDbRecords {
public:
    static constexpr char kDocumentPrefix = 'd';
    static constexpr std::size_t kTimesBytes = 24;
    static const std::string &lastCommitKey() {
        static const std::string key = "m:lastCommit";
        return key;
    }

    static std::string documentKey(const QString &path) { return kDocumentPrefix + path.toStdString(); }
    static QString documentPath(const std::string &key) {
        return QString::fromUtf8(key.data() + 1, static_cast<qsizetype>(key.size() - 1));
    }

    static void putTime(std::string &out, const docs::Timestamp &t) {
        char b[12];
        std::memcpy(b, &t.seconds, 8);
        std::memcpy(b + 8, &t.nanoseconds, 4);
        out.append(b, 12);
    }
    static docs::Timestamp getTime(const char *p) {
        qint64 s;
        qint32 ns;
        std::memcpy(&s, p, 8);
        std::memcpy(&ns, p + 8, 4);
        return docs::Timestamp(s, ns);
    }

    static std::string encode(const StoredRow &row) {
        std::string value;
        value.reserve(kTimesBytes + static_cast<size_t>(row.blob.size()));
        putTime(value, row.createTime);
        putTime(value, row.updateTime);
        value.append(row.blob.constData(), static_cast<size_t>(row.blob.size()));
        return value;
    }
    // nullopt when the value is cut short.
    static std::optional<StoredRow> decode(const char *data, std::size_t size) {
        if (size < kTimesBytes) return std::nullopt;
        return StoredRow{QByteArray(data + kTimesBytes, static_cast<qsizetype>(size - kTimesBytes)), getTime(data),
                         getTime(data + 12)};
    }
};

}  // namespace cloud
