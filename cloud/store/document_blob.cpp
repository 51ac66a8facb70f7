/*
 * Packs a document's fields into a compact binary blob, reads them back whole or in part, and
 * writes a blob as REST JSON without building the values in between. A blob is a version byte and
 * a map body: a count, then for each field its name and a tagged value. Texts, arrays and maps
 * carry their byte length, so extract and decodeFields can step over what was not asked for. The
 * reading functions pass a Reader along and report damage through its `ok` flag; the JSON goes
 * through a RestWriter, which owns the end of the output buffer while it lives.
 */
#include "cloud/store/document_blob.h"

#include "platform/docs/model/value.h"

#include <QtCore/QHash>
#include <QtCore/QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace cloud {

namespace {

constexpr char kVersion = 1;

// These numbers are stored in the blobs, so none may change its meaning. A new kind needs a case
// in readValue, skipValue and writeRestValue alike, since each of them takes an unknown tag for
// damage.
enum Tag : quint8 {
    TNull = 0,
    TFalse = 1,
    TTrue = 2,
    TInt = 3,
    TDouble = 4,
    TTime = 5,
    TString = 6,
    TBytes = 7,
    TGeo = 8,
    TArray = 9,
    TMap = 10,
    TReference = 11,
};

// Seven bits go out at a time, lowest first, with the high bit set on every byte but the last: 300
// becomes 0xAC 0x02.
void putVarint(QByteArray &out, quint64 v) {
    while (v >= 0x80) {
        out.append(static_cast<char>((v & 0x7f) | 0x80));
        v >>= 7;
    }
    out.append(static_cast<char>(v));
}

template <class T>
void putRaw(QByteArray &out, T v) {
    // Copied in the machine's own byte order, without a tag or length; Reader::raw takes the bytes
    // back the same way.
    char b[sizeof(T)];
    std::memcpy(b, &v, sizeof(T));
    out.append(b, sizeof(T));
}

void putText(QByteArray &out, const QString &s) {
    const QByteArray u = s.toUtf8();
    putVarint(out, static_cast<quint64>(u.size()));
    out.append(u);
}

void putValue(QByteArray &out, const QVariant &v);

void putMapBody(QByteArray &out, const QVariantMap &m) {
    putVarint(out, static_cast<quint64>(m.size()));
    for (auto it = m.constKeyValueBegin(); it != m.constKeyValueEnd(); ++it) {
        putText(out, it->first);
        putValue(out, it->second);
    }
}

// Writes a length-prefixed body: the body goes to a scratch buffer first.
template <class F>
void putSized(QByteArray &out, quint8 tag, F body) {
    // The byte length stands before the body and is known only once the body is written. An array
    // of the one integer 5 has a body of 10 bytes (count 1, tag 3, eight bytes of value) and goes
    // out as 9, 10 and that body.
    QByteArray inner;
    body(inner);
    out.append(static_cast<char>(tag));
    putVarint(out, static_cast<quint64>(inner.size()));
    out.append(inner);
}

void putValue(QByteArray &out, const QVariant &v) {
    using docs::ValueType;
    switch (docs::valueType(v)) {
    case ValueType::Null: out.append(static_cast<char>(TNull)); return;
    case ValueType::Boolean: out.append(static_cast<char>(v.toBool() ? TTrue : TFalse)); return;
    case ValueType::Number:
        if (docs::isInteger(v)) {
            out.append(static_cast<char>(TInt));
            putRaw<qint64>(out, v.toLongLong());
        } else {
            out.append(static_cast<char>(TDouble));
            putRaw<double>(out, v.toDouble());
        }
        return;
    case ValueType::Timestamp:
    case ValueType::DateTime: {
        const docs::Timestamp t =
            docs::isTimestamp(v) ? v.value<docs::Timestamp>() : docs::Timestamp::fromDateTime(v.toDateTime());
        out.append(static_cast<char>(TTime));
        putRaw<qint64>(out, t.seconds);
        putRaw<qint32>(out, t.nanoseconds);
        return;
    }
    case ValueType::String:
        out.append(static_cast<char>(TString));
        putText(out, v.toString());
        return;
    case ValueType::Bytes: {
        const QByteArray b = v.toByteArray();
        out.append(static_cast<char>(TBytes));
        putVarint(out, static_cast<quint64>(b.size()));
        out.append(b);
        return;
    }
    case ValueType::Reference:
        out.append(static_cast<char>(TReference));
        putText(out, v.value<docs::DocumentRef>().name);
        return;
    case ValueType::GeoPoint: {
        const docs::GeoPoint g = v.value<docs::GeoPoint>();
        out.append(static_cast<char>(TGeo));
        putRaw<double>(out, g.latitude);
        putRaw<double>(out, g.longitude);
        return;
    }
    case ValueType::Array:
        putSized(out, TArray, [&](QByteArray &inner) {
            const QVariantList list = v.toList();
            putVarint(inner, static_cast<quint64>(list.size()));
            for (const QVariant &e : list) putValue(inner, e);
        });
        return;
    case ValueType::Map: putSized(out, TMap, [&](QByteArray &inner) { putMapBody(inner, v.toMap()); }); return;
    default:
        out.append(static_cast<char>(TNull));  // the write builder never lets other types through
        return;
    }
}

// A bounds-checked cursor over blob bytes.
struct Reader {
    // The cursor and the views from bytes() point into the blob and own nothing, so the blob has
    // to outlive them.
    const char *p;
    const char *end;
    // Once false it stays false, and later reads give zero or empty values without moving on. So
    // callers may read several parts in a row and test `ok` once afterwards, but must not rely on
    // a result before that test.
    bool ok = true;

    bool need(qsizetype n) {
        if (!ok || end - p < n) ok = false;
        return ok;
    }
    quint64 varint() {
        quint64 v = 0;
        // Ten bytes of seven bits cover 64 bits; a tenth byte that still announces another is
        // damage.
        for (int shift = 0; shift < 64; shift += 7) {
            if (!need(1)) return 0;
            const quint8 b = static_cast<quint8>(*p++);
            v |= static_cast<quint64>(b & 0x7f) << shift;
            if (!(b & 0x80)) return v;
        }
        ok = false;
        return 0;
    }
    template <class T>
    T raw() {
        T v{};
        if (!need(sizeof(T))) return v;
        std::memcpy(&v, p, sizeof(T));
        p += sizeof(T);
        return v;
    }
    QByteArrayView bytes() {
        const quint64 n = varint();
        if (!need(static_cast<qsizetype>(n))) return {};
        QByteArrayView out(p, static_cast<qsizetype>(n));
        p += n;
        return out;
    }
    // At the end of the bytes this gives 0, which is also TNull: a null read there counts only if
    // `ok` still holds.
    quint8 tag() { return need(1) ? static_cast<quint8>(*p++) : 0; }
};

QVariant readValue(Reader &r);

// Names and short texts repeat from document to document (field names, statuses, ids, people's
// names): each thread keeps the texts it decoded last, so that decoding one again costs a lookup
// instead of an allocation and a conversion (a query or a report reads thousands of documents).
QString sharedText(QByteArrayView utf8) {
    constexpr qsizetype kLongest = 48;
    constexpr qsizetype kKept = 8192;
    if (utf8.isEmpty() || utf8.size() > kLongest) return QString::fromUtf8(utf8);
    thread_local QHash<QByteArray, QString> texts;
    // This key borrows the blob's bytes, so that a hit copies nothing. It must not go into the
    // hash itself, as the blob may be gone by the next call; the insert below makes a real copy.
    const QByteArray key = QByteArray::fromRawData(utf8.data(), utf8.size());
    const auto it = texts.constFind(key);
    if (it != texts.cend()) return *it;
    if (texts.size() >= kKept) texts.clear();
    QString text = QString::fromUtf8(utf8);
    texts.insert(utf8.toByteArray(), text);
    return text;
}

QVariantMap readMapBody(Reader &r) {
    QVariantMap m;
    const quint64 n = r.varint();
    // On damage the loop ends with the fields read so far in the map, and the broken one is left
    // out. The map alone does not show this, so callers go by r.ok.
    for (quint64 i = 0; i < n && r.ok; ++i) {
        const QString key = sharedText(r.bytes());
        QVariant v = readValue(r);
        if (!r.ok) break;
        m.insert(key, std::move(v));
    }
    return m;
}

QVariant readValue(Reader &r) {
    switch (r.tag()) {
    case TNull: return docs::nullValue();
    case TFalse: return QVariant(false);
    case TTrue: return QVariant(true);
    case TInt: return QVariant::fromValue<qint64>(r.raw<qint64>());
    case TDouble: return QVariant(r.raw<double>());
    case TTime: {
        const qint64 s = r.raw<qint64>();
        const qint32 ns = r.raw<qint32>();
        return QVariant::fromValue(docs::Timestamp(s, ns));
    }
    case TString: return QVariant(sharedText(r.bytes()));
    case TBytes: return QVariant(r.bytes().toByteArray());
    case TReference: return QVariant::fromValue(docs::DocumentRef{QString::fromUtf8(r.bytes())});
    case TGeo: {
        const double lat = r.raw<double>();
        const double lng = r.raw<double>();
        return QVariant::fromValue(docs::GeoPoint{lat, lng});
    }
    case TArray: {
        const QByteArrayView body = r.bytes();
        // The inner reader sees only the array's own bytes. `r` has already moved past them, so
        // damage found inside must be carried over to it by hand.
        Reader inner{body.data(), body.data() + body.size()};
        QVariantList list;
        const quint64 n = inner.varint();
        // The count comes from the blob, so the room set aside for it is capped; a longer array
        // still grows while it is read.
        list.reserve(static_cast<qsizetype>(std::min<quint64>(n, 1 << 20)));
        for (quint64 i = 0; i < n && inner.ok; ++i) list.push_back(readValue(inner));
        if (!inner.ok) r.ok = false;
        return list;
    }
    case TMap: {
        const QByteArrayView body = r.bytes();
        Reader inner{body.data(), body.data() + body.size()};
        QVariantMap m = readMapBody(inner);
        if (!inner.ok) r.ok = false;
        return m;
    }
    default: r.ok = false; return {};
    }
}

// Skips one value; false on damage.
void skipValue(Reader &r) {
    // The tag gives the size to step over: 8 bytes for a number, 12 for a time (8 of seconds, 4 of
    // nanoseconds), 16 for two coordinates, and the stored length for the rest. Arrays and maps
    // are passed without looking inside. Nothing is returned; damage shows in r.ok.
    switch (r.tag()) {
    case TNull:
    case TFalse:
    case TTrue: return;
    case TInt:
    case TDouble: r.need(8) ? void(r.p += 8) : void(); return;
    case TTime: r.need(12) ? void(r.p += 12) : void(); return;
    case TGeo: r.need(16) ? void(r.p += 16) : void(); return;
    case TString:
    case TBytes:
    case TReference:
    case TArray:
    case TMap: r.bytes(); return;
    default: r.ok = false; return;
    }
}

// Positions `r` at the value of `name` inside a map body; false when absent.
bool seekField(Reader &r, QByteArrayView name) {
    const quint64 n = r.varint();
    for (quint64 i = 0; i < n && r.ok; ++i) {
        const QByteArrayView key = r.bytes();
        // `r` now stands at the value's tag, which the caller reads. False means absent or
        // damaged, and after it `r` no longer stands at anything useful.
        if (key == name) return r.ok;
        skipValue(r);
    }
    return false;
}

// REST JSON written into one buffer: the QByteArray is grown ahead in large steps and written
// through a pointer, then cut to what was written (QByteArray's own appends check sharing and
// room for every small piece, and most pieces are a few bytes).
class RestWriter {
public:
    // Writing goes on after what `out` already holds. Until the destructor cuts it to m_used,
    // `out` has unwritten bytes at its end and this object keeps a pointer into it, so nobody else
    // may read or change it meanwhile.
    RestWriter(QByteArray &out, qsizetype expected) : m_out(out), m_used(out.size()) {
        m_out.resize(std::max(m_out.capacity(), m_used + expected));
        m_data = m_out.data();
        m_size = m_out.size();
    }
    RestWriter(const RestWriter &) = delete;
    RestWriter &operator=(const RestWriter &) = delete;
    ~RestWriter() { m_out.resize(m_used); }

    qsizetype position() const { return m_used; }
    void rewind(qsizetype to) { m_used = to; }
    void put(char c) {
        room(1);
        m_data[m_used++] = c;
    }
    void put(const char *s, qsizetype n) {
        room(n);
        std::memcpy(m_data + m_used, s, size_t(n));
        m_used += n;
    }
    template <qsizetype N>
    void text(const char (&s)[N]) {
        put(s, N - 1);
    }
    void string(QByteArrayView utf8);
    // "root/path" as one JSON string.
    void name(QStringView root, QStringView path);
    void integer(qint64 n) {
        room(24);
        m_used = std::to_chars(m_data + m_used, m_data + m_size, n).ptr - m_data;
    }
    void number(double d);
    void time(const docs::Timestamp &t) {
        room(docs::Timestamp::kMaxRfc3339Size);
        if (char *end = t.writeRfc3339(m_data + m_used)) {
            m_used = end - m_data;
            return;
        }
        // Years outside 0001-9999 (never stored as a rule) go through the general formatting.
        m_scratch.resize(0);
        t.appendRfc3339(m_scratch);
        put(m_scratch.constData(), m_scratch.size());
    }

private:
    void room(qsizetype n) {
        if (m_size - m_used < n) grow(n);
    }
    void grow(qsizetype n) {
        // At least doubling keeps the number of copies small; the other term covers a single large
        // piece. The buffer may move, so a pointer taken before room() is stale after it.
        m_out.resize(std::max(m_size * 2, m_used + n + 256));
        m_data = m_out.data();
        m_size = m_out.size();
    }
    // Whether a byte must be escaped in a JSON string.
    static bool needsEscape(unsigned char c) { return c < 0x20 || c == '"' || c == '\\'; }
    // Where the first byte that must be escaped is (or `size`), eight bytes at a time.
    static qsizetype plainPrefix(const unsigned char *b, qsizetype size);

    QByteArray &m_out;
    qsizetype m_used;
    char *m_data = nullptr;
    qsizetype m_size = 0;
    QByteArray m_scratch;
};

qsizetype RestWriter::plainPrefix(const unsigned char *b, qsizetype size) {
    constexpr quint64 ones = 0x0101010101010101ULL, highs = 0x8080808080808080ULL;
    qsizetype i = 0;
    for (; size - i >= 8; i += 8) {
        quint64 w;
        std::memcpy(&w, b + i, 8);
        // A byte below 0x20, a quote or a backslash sets its high bit here (bytes of 0x80 and
        // above never do).
        const quint64 low = (w - ones * 0x20) & ~w & highs;
        // XOR turns the byte looked for into zero, and taking 1 from zero sets its high bit: a
        // quote gives 0x22 ^ 0x22 = 0 and then 0xFF, while a letter a gives 0x61 ^ 0x22 = 0x43 and
        // then 0x42.
        const quint64 quote = ((w ^ (ones * '"')) - ones) & ~(w ^ (ones * '"')) & highs;
        const quint64 backslash = ((w ^ (ones * '\\')) - ones) & ~(w ^ (ones * '\\')) & highs;
        // A hit says only that one of these eight bytes needs escaping. A borrow can mark a
        // neighbour as well, which does not matter, as the loop below looks at the bytes one by
        // one.
        if (low | quote | backslash) break;
    }
    while (i < size && !needsEscape(b[i])) ++i;
    return i;
}

void RestWriter::string(QByteArrayView s) {
    const auto *b = reinterpret_cast<const unsigned char *>(s.data());
    const qsizetype size = s.size();
    const qsizetype first = plainPrefix(b, size);
    if (first == size) {
        room(size + 2);
        char *p = m_data + m_used;
        *p++ = '"';
        std::memcpy(p, b, size_t(size));
        p[size] = '"';
        m_used += size + 2;
        return;
    }
    // Counts what escaping adds: 1 for the two-character forms, 5 for the six-character hex form.
    // A text of a letter, a quote and the byte 0x01 has size 3 and extra 6; with the two outer
    // quotes that is 11 bytes.
    qsizetype extra = 0;
    for (qsizetype i = first; i < size; ++i)
        if (needsEscape(b[i]))
            extra += b[i] == '"' || b[i] == '\\' || b[i] == '\n' || b[i] == '\r' || b[i] == '\t' || b[i] == '\b' ||
                             b[i] == '\f'
                         ? 1
                         : 5;
    // This one reservation covers the unchecked writes below, so the short escapes counted above
    // and the cases of the switch must stay the same set.
    room(size + extra + 2);
    char *p = m_data + m_used;
    *p++ = '"';
    std::memcpy(p, b, size_t(first));
    p += first;
    static const char hex[] = "0123456789abcdef";
    for (qsizetype i = first; i < size; ++i) {
        const unsigned char c = b[i];
        if (!needsEscape(c)) {
            *p++ = static_cast<char>(c);
            continue;
        }
        *p++ = '\\';
        switch (c) {
        case '"': *p++ = '"'; break;
        case '\\': *p++ = '\\'; break;
        case '\n': *p++ = 'n'; break;
        case '\r': *p++ = 'r'; break;
        case '\t': *p++ = 't'; break;
        case '\b': *p++ = 'b'; break;
        case '\f': *p++ = 'f'; break;
        // Only control bytes below 0x20 get here, so two zeros and two hex digits are enough: 0x1f
        // ends in 001f.
        default:
            *p++ = 'u';
            *p++ = '0';
            *p++ = '0';
            *p++ = hex[c >> 4];
            *p++ = hex[c & 15];
        }
    }
    *p++ = '"';
    m_used = p - m_data;
}

void RestWriter::name(QStringView root, QStringView path) {
    // Document names are plain ASCII as a rule: written straight from UTF-16; anything else
    // through UTF-8 and the escaping above.
    room(root.size() + path.size() + 3);
    // m_used stays put until the whole name is written. If a character turns up that is not plain,
    // string() starts again at the same place and writes over the attempt.
    char *p = m_data + m_used;
    auto plain = [&p](QStringView part) {
        for (const QChar ch : part) {
            const char16_t u = ch.unicode();
            if (u >= 0x80 || needsEscape(static_cast<unsigned char>(u))) return false;
            *p++ = static_cast<char>(u);
        }
        return true;
    };
    *p++ = '"';
    const bool ascii = plain(root) && (*p++ = '/', plain(path));
    if (!ascii) {
        string(QByteArray(root.toUtf8() + '/' + path.toUtf8()));
        return;
    }
    *p++ = '"';
    m_used = p - m_data;
}

void RestWriter::number(double d) {
    // JSON has no NaN or infinity, so they go out as strings, and first, since the tests on whole
    // numbers assume a finite value. Of the rest, 250 goes through integer(), 12.5 through
    // std::to_chars, and 0, 3000 and 0.001 through Qt.
    if (std::isnan(d)) text("\"NaN\"");
    else if (std::isinf(d)) d > 0 ? text("\"Infinity\"") : text("\"-Infinity\"");
    // The shortest form of -0.0 is "0": the sign is written out so that it survives.
    else if (d == 0 && std::signbit(d)) text("-0.0");
    else if (d == std::trunc(d) && std::abs(d) < 1e6 && std::fmod(d, 1000) != 0) integer(static_cast<qint64>(d));
    else if (d != std::trunc(d) && std::abs(d) >= 0.01 && std::abs(d) < 1e6) {
        // Prices, durations, ratios: the shortest digits, which in this range both forms write
        // without an exponent (the decimal form is the shorter one), so they read as Qt's do.
        room(32);
        m_used = std::to_chars(m_data + m_used, m_data + m_size, d).ptr - m_data;
    } else {
        // Whole numbers below a million that do not end in three zeros read the same either
        // way (the digits are shorter than any exponent form); others keep Qt's shortest form.
        const QByteArray shortest = QByteArray::number(d, 'g', QLocale::FloatingPointShortest);
        put(shortest.constData(), shortest.size());
    }
}

bool writeRestValue(Reader &r, RestWriter &out);

// False means damage, with a half-written object left in the output. The caller has to rewind or
// throw away what was written since the call.
bool writeRestMapBody(Reader &r, RestWriter &out) {
    out.put('{');
    const quint64 n = r.varint();
    for (quint64 i = 0; i < n && r.ok; ++i) {
        if (i) out.put(',');
        out.string(r.bytes());
        out.put(':');
        if (!writeRestValue(r, out)) return false;
    }
    out.put('}');
    return r.ok;
}

bool writeRestValue(Reader &r, RestWriter &out) {
    switch (r.tag()) {
    case TNull: out.text("{\"nullValue\":null}"); break;
    case TFalse: out.text("{\"booleanValue\":false}"); break;
    case TTrue: out.text("{\"booleanValue\":true}"); break;
    case TInt:
        // The number goes into a string, as a JSON reader that uses doubles would lose digits
        // beyond 2^53.
        out.text("{\"integerValue\":\"");
        out.integer(r.raw<qint64>());
        out.text("\"}");
        break;
    case TDouble:
        out.text("{\"doubleValue\":");
        out.number(r.raw<double>());
        out.put('}');
        break;
    case TTime: {
        const qint64 s = r.raw<qint64>();
        const qint32 ns = r.raw<qint32>();
        out.text("{\"timestampValue\":\"");
        out.time(docs::Timestamp(s, ns));
        out.text("\"}");
        break;
    }
    case TString:
        out.text("{\"stringValue\":");
        out.string(r.bytes());
        out.put('}');
        break;
    case TBytes: {
        const QByteArray base64 = r.bytes().toByteArray().toBase64();
        out.text("{\"bytesValue\":\"");
        out.put(base64.constData(), base64.size());
        out.text("\"}");
        break;
    }
    case TReference:
        out.text("{\"referenceValue\":");
        out.string(r.bytes());
        out.put('}');
        break;
    case TGeo: {
        const double lat = r.raw<double>();
        const double lng = r.raw<double>();
        out.text("{\"geoPointValue\":{\"latitude\":");
        out.number(lat);
        out.text(",\"longitude\":");
        out.number(lng);
        out.text("}}");
        break;
    }
    case TArray: {
        const QByteArrayView body = r.bytes();
        Reader inner{body.data(), body.data() + body.size()};
        const quint64 n = inner.varint();
        if (n == 0) {
            out.text("{\"arrayValue\":{}}");
            break;
        }
        out.text("{\"arrayValue\":{\"values\":[");
        for (quint64 i = 0; i < n && inner.ok; ++i) {
            if (i) out.put(',');
            if (!writeRestValue(inner, out)) return false;
        }
        out.text("]}}");
        if (!inner.ok) return false;
        break;
    }
    case TMap: {
        const QByteArrayView body = r.bytes();
        Reader inner{body.data(), body.data() + body.size()};
        // Looks at the count on a copy, since writeRestMapBody reads the count itself and must
        // find it still ahead.
        Reader peek = inner;
        if (peek.varint() == 0) {
            out.text("{\"mapValue\":{}}");
            break;
        }
        out.text("{\"mapValue\":{\"fields\":");
        if (!writeRestMapBody(inner, out)) return false;
        out.text("}}");
        break;
    }
    default: r.ok = false; return false;
    }
    return r.ok;
}

// REST JSON takes up to about twice the stored bytes.
qsizetype expectedRestSize(QByteArrayView blob) { return 256 + blob.size() * 2; }

}  // namespace

void appendJsonString(QByteArray &out, QByteArrayView s) {
    RestWriter writer(out, s.size() + 16);
    writer.string(s);
}

// The top map has neither tag nor byte length, only the version in front. A single field a with
// the value true becomes the five bytes 01 01 01 61 02: version, count, name length, name, tag.
QByteArray DocumentBlob::encode(const QVariantMap &fields) {
    QByteArray out;
    out.reserve(256);
    out.append(kVersion);
    putMapBody(out, fields);
    return out;
}

std::optional<QVariantMap> DocumentBlob::decode(QByteArrayView blob) {
    if (blob.isEmpty() || blob[0] != kVersion) return std::nullopt;
    Reader r{blob.data() + 1, blob.data() + blob.size()};
    QVariantMap m = readMapBody(r);
    if (!r.ok) return std::nullopt;
    return m;
}

QVariant DocumentBlob::extract(QByteArrayView blob, const docs::FieldPath &path) {
    if (blob.isEmpty() || blob[0] != kVersion || path.isEmpty()) return {};
    Reader r{blob.data() + 1, blob.data() + blob.size()};
    const QStringList &segs = path.segments();
    for (qsizetype i = 0; i < segs.size(); ++i) {
        if (!seekField(r, segs.at(i).toUtf8())) return {};
        if (i + 1 == segs.size()) {
            QVariant v = readValue(r);
            return r.ok ? v : QVariant();
        }
        // A step of the path that is no map ends the search; otherwise the next round looks only
        // inside that map. For a.b, the body of a is entered and b is sought there.
        if (r.tag() != TMap) return {};
        const QByteArrayView body = r.bytes();
        r = Reader{body.data(), body.data() + body.size()};
    }
    return {};
}

QVariantMap DocumentBlob::project(QByteArrayView blob, const QList<docs::FieldPath> &paths) {
    QVariantMap out;
    for (const docs::FieldPath &p : paths) {
        const QVariant v = extract(blob, p);
        if (v.isValid()) docs::setValueAt(out, p, v);
    }
    return out;
}

namespace {

// The values of `names` in a map body, in that order (absent ones invalid), in one pass.
QVariantList readNamed(Reader &r, const QList<QByteArray> &names, const QList<QList<QByteArray>> &columns);

// A list whose maps read as rows of `columns`; what is no list reads as itself.
QVariant readRows(Reader &r, const QList<QByteArray> &columns) {
    Reader peek = r;
    if (peek.tag() != TArray) return readValue(r);
    r.tag();
    const QByteArrayView body = r.bytes();
    Reader inner{body.data(), body.data() + body.size()};
    const quint64 n = inner.varint();
    QVariantList rows;
    rows.reserve(static_cast<qsizetype>(std::min<quint64>(n, 1 << 16)));
    for (quint64 i = 0; i < n && inner.ok; ++i) {
        // Elements that are no maps are dropped, so a row's place may differ from its place in the
        // list: a map, a 5 and a map give two rows.
        Reader element = inner;
        if (element.tag() != TMap) {
            skipValue(inner);
            continue;
        }
        inner.tag();
        const QByteArrayView map = inner.bytes();
        Reader fields{map.data(), map.data() + map.size()};
        // No columns are passed down, so a list within a row is read whole instead of as rows.
        rows.push_back(readNamed(fields, columns, {}));
        if (!fields.ok) inner.ok = false;
    }
    if (!inner.ok) r.ok = false;
    return rows;
}

// Walks the stored fields once and puts each wanted value at its name's place. With the names
// status and items, no columns for the first and price for the second, status reads whole and
// items becomes a list of rows, each holding the price alone.
QVariantList readNamed(Reader &r, const QList<QByteArray> &names, const QList<QList<QByteArray>> &columns) {
    QVariantList out(names.size());
    const quint64 n = r.varint();
    for (quint64 i = 0; i < n && r.ok; ++i) {
        const QByteArrayView key = r.bytes();
        // Searched from the back, so a name asked for twice is filled at its last place only; -1
        // means nobody asked, and the value is skipped. `columns` may be shorter than `names`:
        // places without columns read whole.
        qsizetype at = names.size() - 1;
        while (at >= 0 &&
               (names[at].size() != key.size() || std::memcmp(names[at].constData(), key.data(), key.size())))
            --at;
        if (at < 0) skipValue(r);
        else if (at < columns.size() && !columns[at].isEmpty()) out[at] = readRows(r, columns[at]);
        else out[at] = readValue(r);
    }
    return out;
}

}  // namespace

std::optional<QVariantList> DocumentBlob::decodeFields(QByteArrayView blob, const QList<QByteArray> &names,
                                                       const QList<QList<QByteArray>> &columns) {
    if (blob.isEmpty() || blob[0] != kVersion) return std::nullopt;
    Reader r{blob.data() + 1, blob.data() + blob.size()};
    QVariantList out = readNamed(r, names, columns);
    // The pass runs to the last field even when all names are found, so a blob cut short is
    // refused. Damage inside a skipped array or map is not noticed.
    if (!r.ok) return std::nullopt;
    return out;
}

bool DocumentBlob::appendRestFields(QByteArrayView blob, QByteArray &out) {
    // Here `out` is left as it was. A damaged body also gives false, but with the part written so
    // far left in `out` for the caller to drop.
    if (blob.isEmpty() || blob[0] != kVersion) return false;
    RestWriter writer(out, expectedRestSize(blob));
    Reader r{blob.data() + 1, blob.data() + blob.size()};
    return writeRestMapBody(r, writer);
}

void DocumentBlob::appendRestDocument(QByteArray &out, QStringView root, QStringView path, QByteArrayView blob,
                                      const docs::Timestamp &createTime, const docs::Timestamp &updateTime) {
    RestWriter writer(out, expectedRestSize(blob) + root.size() + path.size());
    writer.text("{\"name\":");
    writer.name(root, path);
    writer.text(",\"fields\":");
    // Damaged bytes give no fields, and nothing of what was written before the damage.
    const qsizetype fieldsAt = writer.position();
    // The document is written in either case: with unreadable fields it still carries its name and
    // both times.
    bool written = !blob.isEmpty() && blob[0] == kVersion;
    if (written) {
        Reader r{blob.data() + 1, blob.data() + blob.size()};
        written = writeRestMapBody(r, writer);
    }
    if (!written) {
        writer.rewind(fieldsAt);
        writer.text("{}");
    }
    writer.text(",\"createTime\":\"");
    writer.time(createTime);
    writer.text("\",\"updateTime\":\"");
    writer.time(updateTime);
    writer.text("\"}");
}

}  // namespace cloud
