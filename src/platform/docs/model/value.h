#pragma once

// The values a document holds, as QVariant:
//   QString, qint64 (integers), double, bool, null (QVariant::fromValue(nullptr)),
//   QVariantList, QVariantMap, Timestamp, GeoPoint, DocumentRef,
//   QDateTime for a date-time that the app builds in memory (never what the store returns),
//   FieldValue sentinels inside maps that are written.
// Integers and doubles stay apart: a stored 5 reads back as qint64 5, a stored 5.0 as double.

#include <QtCore/QDateTime>
#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

#include <compare>
#include <optional>

namespace docs {

// A point in time as the store keeps it: seconds since the Unix epoch and nanoseconds.
struct Timestamp {
    qint64 seconds = 0;
    qint32 nanoseconds = 0;  // 0 .. 999'999'999

    Timestamp() = default;
    Timestamp(qint64 s, qint32 ns);

    static Timestamp fromMillis(qint64 msSinceEpoch);
    static Timestamp fromMicros(qint64 usSinceEpoch);
    static Timestamp fromDateTime(const QDateTime &dt);
    static Timestamp now();
    // RFC 3339 with up to nine fraction digits ("2026-01-02T03:04:05.123456789Z"); invalid -> nullopt.
    static std::optional<Timestamp> parseRfc3339(const QString &text);
    static std::optional<Timestamp> parseRfc3339(QByteArrayView text);

    qint64 toMillis() const;
    qint64 toMicros() const;
    QDateTime toDateTime() const;  // local time zone, millisecond precision
    QString toRfc3339() const;     // UTC, "Z", fraction digits only as many as needed
    void appendRfc3339(QByteArray &out) const;
    // The same text written at `out` for years 0001-9999 (nullptr for others, nothing written):
    // at most kMaxRfc3339Size bytes.
    static constexpr int kMaxRfc3339Size = 32;
    char *writeRfc3339(char *out) const;

    friend bool operator==(const Timestamp &, const Timestamp &) = default;
    friend auto operator<=>(const Timestamp &, const Timestamp &) = default;
};

// A value that names a document: its full resource name
// ("projects/{p}/databases/{d}/documents/{path}"), as the store keeps and returns it.
struct DocumentRef {
    QString name;
    friend bool operator==(const DocumentRef &, const DocumentRef &) = default;
};

struct GeoPoint {
    double latitude = 0;
    double longitude = 0;
    friend bool operator==(const GeoPoint &, const GeoPoint &) = default;
};

// Write-time markers: resolved by the store when the write is applied.
struct FieldValue {
    enum class Kind { ServerTimestamp, Delete, Increment, ArrayUnion, ArrayRemove };
    Kind kind = Kind::ServerTimestamp;
    QVariant operand;  // Increment: qint64 or double; ArrayUnion / ArrayRemove: QVariantList

    static QVariant serverTimestamp();
    static QVariant deleteField();
    static QVariant increment(qint64 n);
    static QVariant increment(double n);
    static QVariant arrayUnion(const QVariantList &elements);
    static QVariant arrayRemove(const QVariantList &elements);

    friend bool operator==(const FieldValue &a, const FieldValue &b) {
        return a.kind == b.kind && a.operand == b.operand;
    }
};

// The kinds of document values, in the store's cross-type ordering.
enum class ValueType {
    Null,
    Boolean,
    Number,
    Timestamp,
    String,
    Bytes,
    Reference,
    GeoPoint,
    Array,
    Map,
    DateTime,  // in-memory only; written as a timestamp
    Sentinel,  // FieldValue; only inside written maps
    Invalid,   // no value (absent) or a type the store does not know
};

QVariant nullValue();
bool isNull(const QVariant &v);     // the document null (not "absent")
bool isAbsent(const QVariant &v);   // no value at all (QVariant())
bool isInteger(const QVariant &v);  // qint64, int, uint, ... (not bool, not double)
bool isDouble(const QVariant &v);   // double or float
bool isTimestamp(const QVariant &v);
bool isDateTime(const QVariant &v);  // QDateTime (in-memory date-time)
bool isSentinel(const QVariant &v);
ValueType valueType(const QVariant &v);

std::optional<Timestamp> asTimestamp(const QVariant &v);  // only a Timestamp
std::optional<FieldValue> asSentinel(const QVariant &v);

// Compares two values by the store's ordering (type order first, then value; integers and
// doubles compare numerically, NaN first). Returns <0, 0 or >0.
int compareValues(const QVariant &a, const QVariant &b);
// Orders texts by code point, as the store orders strings and names. Returns <0, 0 or >0.
int compareText(const QString &a, const QString &b);
int compareText(QStringView a, QStringView b);
// Equality as the store sees it: 1 == 1.0, maps and lists element-wise.
bool valuesEqual(const QVariant &a, const QVariant &b);
// Sameness of stored form: like valuesEqual, but an integer is never the same as a double and
// a timestamp never the same as an in-memory date-time (a write that turns 5 into 5.0 changes
// the document).
bool identicalValues(const QVariant &a, const QVariant &b);
bool identicalMaps(const QVariantMap &a, const QVariantMap &b);

}  // namespace docs

// Kept inside a QVariant rather than in a block of their own: a document holds many.
Q_DECLARE_TYPEINFO(docs::Timestamp, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(docs::GeoPoint, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(docs::DocumentRef, Q_RELOCATABLE_TYPE);

Q_DECLARE_METATYPE(docs::Timestamp)
Q_DECLARE_METATYPE(docs::GeoPoint)
Q_DECLARE_METATYPE(docs::DocumentRef)
Q_DECLARE_METATYPE(docs::FieldValue)
