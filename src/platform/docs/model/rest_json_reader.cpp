/*
 * Reads JSON text in one forward pass, without building a JSON tree, and turns it into typed
 * values, field maps, timestamps and documents. A single cursor, m_p, moves through the bytes;
 * peek() tells what comes next, the begin/next calls walk containers, and each value must be
 * consumed before the next key or element is asked for. A syntax error sets m_failed, which sticks
 * and ends the loops. A well-formed value of the wrong shape is stepped over, and its reason goes
 * to the caller's `why`, so reading can go on behind it. Field maps are first tried by a quick
 * path for compact text, and on any surprise they are read again from the same place by the
 * general path.
 */
#include "platform/docs/model/rest_json_reader.h"

#include "platform/docs/model/in_parts.h"
#include "platform/docs/model/resource_path.h"
#include "platform/docs/model/rest_codec.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QVarLengthArray>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <vector>

namespace docs {

namespace {

// QJsonDocument::fromJson refuses deeper nesting with the same limit.
constexpr int kMaxDepth = 1024;
// A map of at least this much text is read in parts side by side, half as much in each at least.
constexpr qsizetype kPartedObject = 256 * 1024;

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The length of the UTF-8 sequence at p (its first byte >= 0x80), or 0 when it is not valid:
// overlong forms, surrogates and code points past U+10FFFF are refused, as Qt's parser does.
int utf8SequenceLength(const unsigned char *p, const unsigned char *end) {
    // Continuation bytes (0x80 to 0xbf), the lead bytes 0xc0 and 0xc1, and everything from 0xf5 up
    // match no case below and end in 0.
    const unsigned char c = p[0];
    // The bounds test comes first, so a sequence cut off by the end of the text gives 0 without
    // reading past it. The range of the second byte is narrowed by some callers below; that is
    // what shuts out the forbidden forms.
    auto cont = [&](int i, unsigned char lo = 0x80, unsigned char hi = 0xbf) {
        return p + i < end && p[i] >= lo && p[i] <= hi;
    };
    if (c >= 0xc2 && c <= 0xdf) return cont(1) ? 2 : 0;
    // With a lower second byte the code point would fit in two bytes: E0 9F BF would be U+07FF.
    if (c == 0xe0) return cont(1, 0xa0) && cont(2) ? 3 : 0;
    if ((c >= 0xe1 && c <= 0xec) || c == 0xee || c == 0xef) return cont(1) && cont(2) ? 3 : 0;
    // A second byte from 0xa0 up would be a surrogate: ED A0 80 would be U+D800.
    if (c == 0xed) return cont(1, 0x80, 0x9f) && cont(2) ? 3 : 0;
    // A second byte under 0x90 would be an overlong form: F0 8F BF BF would be U+FFFF, which fits
    // in three bytes.
    if (c == 0xf0) return cont(1, 0x90) && cont(2) && cont(3) ? 4 : 0;
    if (c >= 0xf1 && c <= 0xf3) return cont(1) && cont(2) && cont(3) ? 4 : 0;
    // The last code point is F4 8F BF BF, U+10FFFF; F4 90 80 80 would be one past it.
    if (c == 0xf4) return cont(1, 0x80, 0x8f) && cont(2) && cont(3) ? 4 : 0;
    return 0;
}

// Gives -1 for anything but a hex digit. scanString refuses such escapes, so decodeString can
// shift the results together without testing them again.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "-12345": the integer text the store writes, read without making a QString of it.
std::optional<qint64> plainInteger(QByteArrayView t) {
    qsizetype i = 0;
    const bool negative = !t.isEmpty() && t[0] == '-';
    if (negative) ++i;
    // Eighteen digits reach at most 999999999999999999, well below 2^63, so the loop needs no
    // overflow check. Longer numbers that may still fit, an empty text and a lone "-" give nullopt
    // and are left to the caller.
    if (t.size() - i < 1 || t.size() - i > 18) return std::nullopt;
    qint64 v = 0;
    for (; i < t.size(); ++i) {
        if (t[i] < '0' || t[i] > '9') return std::nullopt;
        v = v * 10 + (t[i] - '0');
    }
    return negative ? -v : v;
}

// The value types by name; a name is told by its length and a byte or two, then confirmed.
enum class ValueTag {
    Unknown,
    String,
    Integer,
    Double,
    Boolean,
    Null,
    Timestamp,
    Reference,
    Bytes,
    GeoPoint,
    Array,
    Map
};

ValueTag valueTag(QByteArrayView t) {
    // Each name's length is known here: the comparison is inlined.
    auto is = [&]<qsizetype N>(const char(&name)[N], ValueTag tag) {
        // N counts the closing zero of the literal, so for "mapValue" N is 9 and eight bytes are
        // compared. The size test comes first and keeps memcmp inside both texts.
        return t.size() == N - 1 && std::memcmp(t.data(), name, size_t(N - 1)) == 0 ? tag : ValueTag::Unknown;
    };
    // Four lengths are shared by two names, and there the first byte picks the candidate. The full
    // comparison still follows, so a ten-byte "axxxxValue" ends as Unknown. Reading t[0] is fine
    // because the length is already known to be at least ten.
    switch (t.size()) {
    case 8: return is("mapValue", ValueTag::Map);
    case 9: return is("nullValue", ValueTag::Null);
    case 10: return t[0] == 'a' ? is("arrayValue", ValueTag::Array) : is("bytesValue", ValueTag::Bytes);
    case 11: return t[0] == 's' ? is("stringValue", ValueTag::String) : is("doubleValue", ValueTag::Double);
    case 12: return t[0] == 'i' ? is("integerValue", ValueTag::Integer) : is("booleanValue", ValueTag::Boolean);
    case 13: return is("geoPointValue", ValueTag::GeoPoint);
    case 14: return t[0] == 't' ? is("timestampValue", ValueTag::Timestamp) : is("referenceValue", ValueTag::Reference);
    default: return ValueTag::Unknown;
    }
}

// A QVariant holding `value`, moved in rather than copied (no reference count traffic).
template <class T>
QVariant movedIntoVariant(T &&value) {
    using V = std::remove_cvref_t<T>;
    // The variant starts with a default-made V of its own, shared with nobody, so data() has
    // nothing to detach and the value can be assigned in place. Callers pass temporaries or
    // std::move results; an lvalue would be copied instead.
    QVariant out(QMetaType::fromType<V>());
    *static_cast<V *>(out.data()) = std::forward<T>(value);
    return out;
}

// True when one of the eight bytes of `w` is a quote, a backslash or has its high bit set.
inline bool wordNeedsAttention(quint64 w) {
    // The XOR turns a matching byte into zero, and hasZero finds it: 0x22 ^ 0x22 is 0, 0 - 1
    // borrows to 0xff, and with ~0 and the 0x80 mask the high bit stays. A borrow may mark a
    // neighbouring byte too, but only when a real zero is present, so the yes or no for the whole
    // word is right. Byte order does not matter.
    constexpr quint64 ones = 0x0101010101010101ULL, highs = 0x8080808080808080ULL;
    auto hasZero = [](quint64 v) { return (v - ones) & ~v & highs; };
    return ((w & highs) | hasZero(w ^ (ones * '"')) | hasZero(w ^ (ones * '\\'))) != 0;
}

// Reasons nest as maps do: a bad "b" inside the map "a" reads as Field "a": Field "b": Invalid
// stringValue.
QString fieldReason(const QString &name, const QString &why) {
    return QStringLiteral("Field \"%1\": %2").arg(name, why);
}

}  // namespace

// The reader keeps pointers into the caller's bytes, so these must outlive it. A UTF-8 byte order
// mark is stepped over, while m_begin stays at the first byte, so error offsets count the mark.
RestJsonReader::RestJsonReader(QByteArrayView json)
    : m_begin(json.data()), m_p(json.data()), m_end(json.data() + json.size()) {
    if (m_end - m_p >= 3 && static_cast<unsigned char>(m_p[0]) == 0xef && static_cast<unsigned char>(m_p[1]) == 0xbb &&
        static_cast<unsigned char>(m_p[2]) == 0xbf)
        m_p += 3;
}

// The first error wins; later calls change nothing. The offset is taken from m_p, so a caller must
// have the cursor on the offending byte when it calls. It returns false to let bool methods fail
// in one statement.
bool RestJsonReader::failSyntax(int code) {
    if (!m_failed) {
        m_failed = true;
        m_syntax = true;
        QJsonParseError e;
        e.error = static_cast<QJsonParseError::ParseError>(code);
        e.offset = static_cast<int>(m_p - m_begin);
        m_error = e.errorString();
    }
    return false;
}

// Used for shape errors, when a public read gives up: m_syntax stays unset. If a syntax error came
// before, its message is kept and `why`, which may then be empty, is dropped.
void RestJsonReader::failWith(const QString &why) {
    if (m_failed) return;
    m_failed = true;
    m_error = why;
}

// The common exit for a value of the wrong kind. It keeps the first reason and steps over the
// whole value, so the cursor stands behind it and the rest of the text can still be read. If the
// skipped text itself is broken, skipValue sets m_failed and that error takes precedence.
template <class T>
std::optional<T> RestJsonReader::shape(QString *why, const QString &reason) {
    if (why->isEmpty()) *why = reason;
    skipValue();
    return std::nullopt;
}

void RestJsonReader::skipSpace() {
    while (m_p < m_end && isSpace(*m_p)) ++m_p;
}

// Moves past white space and leaves the cursor on the first byte of the value, so callers may look
// at *m_p afterwards unless the answer is Invalid. After a failure it answers Invalid whatever the
// text holds.
RestJsonReader::Kind RestJsonReader::peek() {
    skipSpace();
    if (m_failed || m_p == m_end) return Kind::Invalid;
    switch (*m_p) {
    case '{': return Kind::Object;
    case '[': return Kind::Array;
    case '"': return Kind::String;
    case 't':
    case 'f': return Kind::Bool;
    case 'n': return Kind::Null;
    case '-':
    // A plus sign counts as a number here so that readNumber refuses it as an illegal number and
    // not as an illegal value.
    case '+':
    case '.':
    case '0':
    case '1':
    case '2':
    case '3':
    case '4':
    case '5':
    case '6':
    case '7':
    case '8':
    case '9': return Kind::Number;
    default: return Kind::Invalid;
    }
}

bool RestJsonReader::open(char c) {
    // The Invalid test also covers the end of the text, where *m_p must not be read.
    if (peek() == Kind::Invalid || *m_p != c) return failSyntax(QJsonParseError::IllegalValue);
    // The 1024th open container is accepted, the next one refused. This also bounds the recursion
    // of skipValue and readPlain.
    if (++m_depth > kMaxDepth) return failSyntax(QJsonParseError::DeepNesting);
    ++m_p;
    // Tells stepInContainer that no comma is due before the first entry.
    m_first = true;
    m_last = Token::Other;
    return true;
}

bool RestJsonReader::beginObject() { return open('{'); }
bool RestJsonReader::beginArray() { return open('['); }

// The text `[1` ends in TerminationByNumber and `{"a":"x"` in UnterminatedString, while `[true`
// gives the code passed in. This is why m_last is kept up to date after every token.
bool RestJsonReader::failAtEnd(int unterminated) {
    // What QJsonDocument says when the text stops inside a container depends on what came last.
    if (m_last == Token::Number) return failSyntax(QJsonParseError::TerminationByNumber);
    if (m_last == Token::String) return failSyntax(QJsonParseError::UnterminatedString);
    return failSyntax(unterminated);
}

// Steps past the container's closing bracket (false: the container is done) or, after its
// first entry, past the comma before the next one (true). False with the reader failed on a
// syntax error; the error codes are QJsonDocument's for the same text.
bool RestJsonReader::stepInContainer(char close, int unterminated, int badSeparator) {
    // Both outcomes that end a loop return false, so a caller has to look at m_failed after its
    // loop to tell a finished container from a broken one.
    if (m_failed) return false;
    skipSpace();
    if (m_p == m_end) return failAtEnd(unterminated);
    // Tested before the comma, so an empty container and the end after the last entry take the
    // same way out.
    if (*m_p == close) {
        ++m_p;
        --m_depth;
        // One flag serves all levels: when an inner container closes, the outer one has that
        // container as an entry already, so a comma or its own bracket must follow.
        m_first = false;
        m_last = Token::Other;
        return false;
    }
    if (!m_first) {
        if (*m_p != ',') return failSyntax(badSeparator);
        ++m_p;
        m_last = Token::Other;
        skipSpace();
        // After a comma the plain code applies, whatever token came before it.
        if (m_p == m_end) return failSyntax(unterminated);
        // A trailing comma, as in `[1,]`, is refused here.
        if (*m_p == close) return failSyntax(QJsonParseError::MissingObject);
    }
    m_first = false;
    return true;
}

// Leaves the cursor behind the colon and the raw name in m_key. Reading a nested object overwrites
// m_key and m_keyEscaped, so a caller that still needs the name must take it before it reads the
// value.
bool RestJsonReader::nextKey() {
    if (!stepInContainer('}', QJsonParseError::UnterminatedObject, QJsonParseError::UnterminatedObject)) return false;
    if (*m_p != '"') return failSyntax(QJsonParseError::UnterminatedObject);
    if (!scanString(&m_key, &m_keyEscaped)) return false;
    skipSpace();
    if (m_p == m_end) return failAtEnd(QJsonParseError::MissingNameSeparator);
    if (*m_p != ':') return failSyntax(QJsonParseError::MissingNameSeparator);
    ++m_p;
    m_last = Token::Other;
    return true;
}

bool RestJsonReader::keyIs(QLatin1StringView name) const {
    if (!m_keyEscaped) return m_key == QByteArrayView(name.data(), name.size());
    return key() == name;
}

QString RestJsonReader::key() const { return decodeString(m_key, m_keyEscaped); }

// The raw bytes can serve as the lookup key in m_keys only when they hold no escapes; an escaped
// name is decoded on its own.
QString RestJsonReader::internedKey() {
    if (m_keyEscaped) return decodeString(m_key, true);
    return m_keys.text(m_key);
}

// Short texts without escapes go through m_texts, where repeated values can be found again. Empty,
// escaped or longer texts are decoded directly; the limit counts UTF-8 bytes, not characters.
QString RestJsonReader::sharedText(QByteArrayView raw, bool escaped) {
    constexpr qsizetype kLongestShared = 48;
    if (escaped || raw.isEmpty() || raw.size() > kLongestShared) return decodeString(raw, escaped);
    return m_texts.text(raw);
}

// A missing comma has a different code here than in an object: `[1 2]` gives
// MissingValueSeparator, `{"a":1 "b":2}` UnterminatedObject.
bool RestJsonReader::nextElement() {
    return stepInContainer(']', QJsonParseError::UnterminatedArray, QJsonParseError::MissingValueSeparator);
}

// Checks the string and finds its end without decoding it. `raw` is a view of the bytes between
// the quotes with the escapes still in them, and `escaped` says whether there are any. On success
// the cursor is behind the closing quote; on failure the two outputs are not written.
bool RestJsonReader::scanString(QByteArrayView *raw, bool *escaped) {
    // At the opening quote.
    ++m_p;
    const char *start = m_p;
    bool esc = false;
    while (true) {
        // Eight plain bytes at a time; the byte loop below finds which one stopped it.
        while (m_end - m_p >= 8) {
            quint64 w;
            // Copied through memcpy because m_p may stand at any address, not just a multiple of
            // eight.
            std::memcpy(&w, m_p, 8);
            if (wordNeedsAttention(w)) break;
            m_p += 8;
        }
        // Also takes the last bytes of the text, when fewer than eight are left.
        while (m_p < m_end) {
            const unsigned char c = static_cast<unsigned char>(*m_p);
            if (c == '"' || c == '\\' || c >= 0x80) break;
            ++m_p;
        }
        if (m_p == m_end) return failSyntax(QJsonParseError::UnterminatedString);
        const unsigned char c = static_cast<unsigned char>(*m_p);
        if (c == '"') break;
        if (c == '\\') {
            // Set at the first backslash and kept to the end of the string. A raw view may be used
            // as the final text only while this stays false.
            esc = true;
            ++m_p;
            if (m_p == m_end) return failSyntax(QJsonParseError::UnterminatedString);
            if (*m_p == 'u') {
                // Five bytes are needed from here: the "u" and its four digits.
                if (m_end - m_p < 5) return failSyntax(QJsonParseError::UnterminatedString);
                for (int i = 1; i <= 4; ++i)
                    if (hexValue(m_p[i]) < 0) return failSyntax(QJsonParseError::IllegalEscapeSequence);
                m_p += 5;
            } else if (static_cast<unsigned char>(*m_p) < 0x80) {
                ++m_p;  // any other character stands for itself
            } else {
                return failSyntax(QJsonParseError::IllegalUTF8String);
            }
            // Back to the eight-byte loop for the text after the escape.
            continue;
        }
        const int n = utf8SequenceLength(reinterpret_cast<const unsigned char *>(m_p),
                                         reinterpret_cast<const unsigned char *>(m_end));
        if (!n) return failSyntax(QJsonParseError::IllegalUTF8String);
        m_p += n;
    }
    *raw = QByteArrayView(start, m_p - start);
    *escaped = esc;
    ++m_p;
    m_last = Token::String;
    return true;
}

QString RestJsonReader::decodeString(QByteArrayView raw, bool escaped) const {
    if (!escaped) return QString::fromUtf8(raw);
    QString out;
    out.reserve(raw.size());
    const char *p = raw.data(), *end = raw.data() + raw.size();
    const char *run = p;
    while (p < end) {
        if (*p != '\\') {
            ++p;
            continue;
        }
        // Plain text is converted a run at a time. A run is cut at backslashes, which cannot occur
        // inside a multi-byte UTF-8 sequence, so no character is split.
        out += QString::fromUtf8(run, p - run);
        ++p;
        const char e = *p;
        char16_t c = 0;
        switch (e) {
        case '"': c = u'"'; break;
        case '\\': c = u'\\'; break;
        case '/': c = u'/'; break;
        case 'b': c = u'\b'; break;
        case 'f': c = u'\f'; break;
        case 'n': c = u'\n'; break;
        case 'r': c = u'\r'; break;
        case 't': c = u'\t'; break;
        case 'u':
            c = static_cast<char16_t>(hexValue(p[1]) << 12 | hexValue(p[2]) << 8 | hexValue(p[3]) << 4 |
                                      hexValue(p[4]));
            // Passes the four digits; the step below then passes the "u" itself.
            p += 4;
            break;
        // Any other escaped character stands for itself, as scanString allows: "\q" gives "q".
        default: c = static_cast<char16_t>(e);
        }
        out += QChar(c);
        ++p;
        run = p;
    }
    out += QString::fromUtf8(run, end - run);
    return out;
}

// A missing result means a syntax error here, since any other kind of value is turned into one.
// Callers that want a shape reason instead check peek() first.
std::optional<QString> RestJsonReader::readString() {
    if (peek() != Kind::String) {
        failSyntax(QJsonParseError::IllegalValue);
        return std::nullopt;
    }
    QByteArrayView raw;
    bool escaped = false;
    if (!scanString(&raw, &escaped)) return std::nullopt;
    return decodeString(raw, escaped);
}

// Marks out the number by hand, then lets from_chars convert exactly that stretch. The conversion
// must use up every byte: "1e" is marked whole, but from_chars stops after the "1", so it is
// refused.
std::optional<double> RestJsonReader::readNumber() {
    if (peek() != Kind::Number) {
        failSyntax(QJsonParseError::IllegalValue);
        return std::nullopt;
    }
    const char *start = m_p;
    if (*m_p == '-' || *m_p == '+') ++m_p;
    auto digits = [&] {
        while (m_p < m_end && *m_p >= '0' && *m_p <= '9') ++m_p;
    };
    // For "012" the number ends after the zero. The "1" left behind then fails as a bad separator
    // or as garbage at the end.
    if (m_p < m_end && *m_p == '0') ++m_p;  // no digits after a leading zero
    else digits();
    if (m_p < m_end && *m_p == '.') {
        ++m_p;
        digits();
    }
    if (m_p < m_end && (*m_p == 'e' || *m_p == 'E')) {
        ++m_p;
        if (m_p < m_end && (*m_p == '+' || *m_p == '-')) ++m_p;
        digits();
    }
    double d = 0;
    const auto result = std::from_chars(start, m_p, d);
    // A plus sign is not JSON (from_chars refuses it too).
    if (*start == '+' || result.ec != std::errc() || result.ptr != m_p || !std::isfinite(d)) {
        // Put back so that the reported offset is the number's first byte.
        m_p = start;
        failSyntax(QJsonParseError::IllegalNumber);
        return std::nullopt;
    }
    m_last = Token::Number;
    return d;
}

// Steps over one whole value and still checks its syntax in full, so text that is ignored can fail
// the read too. The nextKey and nextElement loops end on failure as well as at the bracket, hence
// the final look at m_failed.
bool RestJsonReader::skipValue() {
    switch (peek()) {
    case Kind::Object:
        if (!beginObject()) return false;
        while (nextKey())
            if (!skipValue()) return false;
        return !m_failed;
    case Kind::Array:
        if (!beginArray()) return false;
        while (nextElement())
            if (!skipValue()) return false;
        return !m_failed;
    case Kind::String: {
        QByteArrayView raw;
        bool escaped = false;
        return scanString(&raw, &escaped);
    }
    case Kind::Number: return readNumber().has_value();
    case Kind::Bool:
    case Kind::Null:
        // Just the literal's own letters are compared; with "trueish" the cursor stops before
        // "ish", which the next separator check refuses.
        for (const char *literal : {"true", "false", "null"}) {
            const qsizetype n = qsizetype(strlen(literal));
            if (m_end - m_p >= n && QByteArrayView(m_p, n) == QByteArrayView(literal, n)) {
                m_p += n;
                m_last = Token::Other;
                return true;
            }
        }
        return failSyntax(QJsonParseError::IllegalValue);
    case Kind::Invalid: break;
    }
    return failSyntax(QJsonParseError::IllegalValue);
}

// On a syntax error the result is a null value, the same as for a JSON null, so the caller has to
// ask the reader whether it failed.
QJsonValue RestJsonReader::readJson() {
    skipSpace();
    const char *start = m_p;
    if (!skipValue()) return QJsonValue();
    // Wrapped in an array because a QJsonDocument holds an object or an array at the top, while
    // the value here may be a bare string or number.
    const QByteArray wrapped = '[' + QByteArray(start, m_p - start) + ']';
    return QJsonDocument::fromJson(wrapped).array().at(0);
}

// Reads ordinary JSON, without the store's typed wrappers, into maps, lists and scalars. A name
// that repeats in an object keeps its last value, since insert replaces.
std::optional<QVariant> RestJsonReader::readPlain() {
    switch (peek()) {
    case Kind::Object: {
        if (!beginObject()) return std::nullopt;
        QVariantMap map;
        while (nextKey()) {
            // Taken before the value is read, because a nested object overwrites m_key.
            QString name = internedKey();
            auto value = readPlain();
            if (!value) return std::nullopt;
            map.insert(name, std::move(*value));
        }
        if (m_failed) return std::nullopt;
        return map;
    }
    case Kind::Array: {
        if (!beginArray()) return std::nullopt;
        QVariantList list;
        while (nextElement()) {
            auto value = readPlain();
            if (!value) return std::nullopt;
            list.push_back(std::move(*value));
        }
        if (m_failed) return std::nullopt;
        return list;
    }
    case Kind::String: {
        auto text = readString();
        if (!text) return std::nullopt;
        return QVariant(std::move(*text));
    }
    case Kind::Number: {
        // peek() has already passed the white space, so this is the first byte of the number.
        const char *start = m_p;
        const auto d = readNumber();
        if (!d) return std::nullopt;
        // As QJsonValue keeps numbers: whole ones that fit (5, 5.0, 1e2) as qint64, others as double.
        const QByteArrayView token(start, m_p - start);
        // Digits alone are parsed as an integer, not taken from the double, which is exact just up
        // to 2^53: 9007199254740993 would come back as 9007199254740992. Numbers outside qint64
        // fall through to the double.
        if (!token.contains('.') && !token.contains('e') && !token.contains('E')) {
            qint64 n = 0;
            const auto r = std::from_chars(start, m_p, n);
            if (r.ec == std::errc() && r.ptr == m_p) return QVariant::fromValue(n);
        }
        constexpr double kLimit = 9223372036854775808.0;  // 2^63
        // The upper bound is exclusive since 2^63 does not fit in a qint64, while -2^63 does. The
        // range is tested before the cast, which would be undefined outside it.
        if (std::trunc(*d) == *d && *d >= -kLimit && *d < kLimit) return QVariant::fromValue(qint64(*d));
        return QVariant(*d);
    }
    case Kind::Bool:
    case Kind::Null: {
        // skipValue checks the literal letter by letter, after which its first letter is enough to
        // tell null, true and false apart.
        const char *start = m_p;
        if (!skipValue()) return std::nullopt;
        if (*start == 'n') return QVariant::fromValue(nullptr);
        return QVariant(*start == 't');
    }
    case Kind::Invalid: break;
    }
    failSyntax(QJsonParseError::IllegalValue);
    return std::nullopt;
}

// Puts the state as it is after an element of an array at the given depth: the next nextElement()
// expects a comma or the closing bracket. The cursor is not moved.
void RestJsonReader::resumeInArray(int depth) {
    m_depth = depth;
    m_first = false;
    m_last = Token::Other;
}

// Just asks, apart from passing white space; finish() turns the same situation into an error when
// text is left over.
bool RestJsonReader::atEnd() {
    skipSpace();
    return !m_failed && m_p == m_end;
}

bool RestJsonReader::finish() {
    if (m_failed) return false;
    skipSpace();
    if (m_p != m_end) return failSyntax(QJsonParseError::GarbageAtEnd);
    return true;
}

// ---------------------------------------------------------------------------------------------
// REST shapes

std::optional<QVariant> RestJsonReader::readValue() {
    // An empty `why` without a value means the syntax error is already recorded, and failWith then
    // leaves it alone. readFields and readTimestamp follow the same pattern.
    QString why;
    auto v = readValueAt(false, &why);
    if (!v) failWith(why);
    return m_failed ? std::nullopt : v;
}

std::optional<QVariantMap> RestJsonReader::readFields() {
    QString why;
    auto v = readFieldsAt(&why);
    if (!v) failWith(why);
    return m_failed ? std::nullopt : v;
}

std::optional<Timestamp> RestJsonReader::readTimestamp() {
    QString why;
    auto v = readTimestampAt(&why);
    if (!v) failWith(why);
    return m_failed ? std::nullopt : v;
}

// Reads one `{"<type>": ...}` wrapper. Without a result there are two cases: m_failed is set for
// broken syntax, or `why` has a reason and the cursor is behind the whole object, so the caller
// can go on with the next value.
std::optional<QVariant> RestJsonReader::readValueAt(bool insideArray, QString *why) {
    if (peek() != Kind::Object) return shape<QVariant>(why, QStringLiteral("Invalid value: expected an object."));
    beginObject();
    if (!nextKey()) {
        if (why->isEmpty() && !m_failed) *why = QStringLiteral("Invalid value: no value type given.");
        return std::nullopt;
    }
    // The type's name as UTF-8; a name without escapes is a view into the text itself.
    const QByteArray decodedType = m_keyEscaped ? key().toUtf8() : QByteArray();
    // A view of the text or of decodedType, so it stays valid while nextKey replaces m_key below.
    const QByteArrayView type = m_keyEscaped ? QByteArrayView(decodedType) : m_key;
    // Kept apart from `why` because a second type name overrides whatever was wrong with the first
    // value, and a repeated name throws the earlier reason away.
    QString typeWhy;
    std::optional<QVariant> value = readTypedValue(insideArray, type, &typeWhy);
    bool several = false;
    while (nextKey()) {
        if ((m_keyEscaped ? QByteArrayView(key().toUtf8()) : m_key) == type) {
            // A repeated name keeps its last value.
            typeWhy.clear();
            value = readTypedValue(insideArray, type, &typeWhy);
        } else {
            // As in `{"stringValue":"x","integerValue":"1"}`. The rest is still read to the
            // closing brace, so a syntax error in it is found first.
            several = true;
            skipValue();
        }
    }
    if (m_failed) return std::nullopt;
    if (several) {
        if (why->isEmpty()) *why = QStringLiteral("Invalid value: more than one value type given.");
        return std::nullopt;
    }
    if (!value && why->isEmpty()) *why = typeWhy;
    return value;
}

// Reads what follows the colon of a value type. A value of the wrong kind is consumed before the
// reason is returned, which keeps the loop in readValueAt in step with the text.
std::optional<QVariant> RestJsonReader::readTypedValue(bool insideArray, QByteArrayView type, QString *why) {
    const Kind kind = peek();
    if (m_failed) return std::nullopt;
    switch (valueTag(type)) {
    case ValueTag::String: {
        if (kind != Kind::String) return shape<QVariant>(why, QStringLiteral("Invalid stringValue."));
        QByteArrayView raw;
        bool escaped = false;
        if (!scanString(&raw, &escaped)) return std::nullopt;
        return movedIntoVariant(sharedText(raw, escaped));
    }
    case ValueTag::Integer: {
        const QString reason = QStringLiteral("Invalid integerValue: expected a 64-bit integer as text.");
        if (kind == Kind::String) {
            QByteArrayView raw;
            bool escaped = false;
            if (!scanString(&raw, &escaped)) return std::nullopt;
            // The quick way covers up to 18 digits. Longer text such as "9223372036854775807", or
            // text with escapes, goes through toLongLong, which finds overflow too.
            if (!escaped)
                if (auto n = plainInteger(raw)) return QVariant::fromValue<qint64>(*n);
            bool ok = false;
            const qint64 n = decodeString(raw, escaped).toLongLong(&ok);
            if (ok) return QVariant::fromValue<qint64>(n);
            if (why->isEmpty()) *why = reason;
            return std::nullopt;
        }
        if (kind == Kind::Number) {
            auto d = readNumber();
            if (!d) return std::nullopt;
            // A bare number must be whole and smaller than 2^53 in size; from there on a double
            // can stand for several integers, so the written one might be lost. 5.0 gives 5, while
            // 5.5 and 9007199254740992 are refused.
            if (std::floor(*d) == *d && std::abs(*d) < 9.007199254740992e15)
                return QVariant::fromValue<qint64>(static_cast<qint64>(*d));
            if (why->isEmpty()) *why = reason;
            return std::nullopt;
        }
        return shape<QVariant>(why, reason);
    }
    case ValueTag::Double: {
        if (kind == Kind::Number) {
            auto d = readNumber();
            if (!d) return std::nullopt;
            return QVariant(*d);
        }
        if (kind == Kind::String) {
            auto s = readString();
            if (!s) return std::nullopt;
            if (*s == QLatin1String("NaN")) return QVariant(std::numeric_limits<double>::quiet_NaN());
            if (*s == QLatin1String("Infinity")) return QVariant(std::numeric_limits<double>::infinity());
            if (*s == QLatin1String("-Infinity")) return QVariant(-std::numeric_limits<double>::infinity());
            bool ok = false;
            const double d = s->toDouble(&ok);
            if (ok) return QVariant(d);
            if (why->isEmpty()) *why = QStringLiteral("Invalid doubleValue.");
            return std::nullopt;
        }
        return shape<QVariant>(why, QStringLiteral("Invalid doubleValue."));
    }
    case ValueTag::Boolean: {
        if (kind != Kind::Bool) return shape<QVariant>(why, QStringLiteral("Invalid booleanValue."));
        // Noted before skipValue moves the cursor on; skipValue then checks that the whole word is
        // there.
        const bool value = *m_p == 't';
        if (!skipValue()) return std::nullopt;
        return QVariant(value);
    }
    case ValueTag::Null: {
        if (kind == Kind::Null) {
            if (!skipValue()) return std::nullopt;
            return nullValue();
        }
        // Both a JSON null and the text "NULL_VALUE" give the same null value.
        if (kind == Kind::String) {
            auto s = readString();
            if (!s) return std::nullopt;
            if (*s == QLatin1String("NULL_VALUE")) return nullValue();
            if (why->isEmpty()) *why = QStringLiteral("Invalid nullValue.");
            return std::nullopt;
        }
        return shape<QVariant>(why, QStringLiteral("Invalid nullValue."));
    }
    case ValueTag::Timestamp: {
        auto t = readTimestampAt(why);
        if (!t) return std::nullopt;
        return QVariant::fromValue(*t);
    }
    case ValueTag::Reference: {
        if (kind != Kind::String)
            return shape<QVariant>(why, QStringLiteral("Invalid referenceValue: expected a document name."));
        auto s = readString();
        if (!s) return std::nullopt;
        // projects/{p}/databases/{d}/documents/{document path}
        const QStringList parts = s->split(QLatin1Char('/'));
        QString problem;
        // Five fixed segments and at least a collection and a document make seven:
        // projects/p/databases/(default)/documents/users/ann splits into exactly that, and
        // "users/ann" goes to parseDocument. The size is tested first, so the at() calls stay in
        // range.
        if (parts.size() < 7 || parts.at(0) != QLatin1String("projects") || parts.at(2) != QLatin1String("databases") ||
            parts.at(4) != QLatin1String("documents") || parts.at(1).isEmpty() || parts.at(3).isEmpty() ||
            !ResourcePath::parseDocument(parts.mid(5).join(QLatin1Char('/')), &problem)) {
            if (why->isEmpty())
                *why =
                    QStringLiteral(
                        "Invalid referenceValue \"%1\": expected projects/{project}/databases/{database}/documents/{document path}%2")
                        .arg(*s, problem.isEmpty() ? QStringLiteral(".")
                                                   : QStringLiteral(" (") + problem + QStringLiteral(")."));
            return std::nullopt;
        }
        // The full name is kept, not just the document path.
        return QVariant::fromValue(DocumentRef{*s});
    }
    case ValueTag::Bytes: {
        if (kind != Kind::String) return shape<QVariant>(why, QStringLiteral("Invalid bytesValue."));
        auto s = readString();
        if (!s) return std::nullopt;
        // With this option a stray character fails the value; without it, it would be passed over
        // and the bytes silently differ.
        auto decoded = QByteArray::fromBase64Encoding(s->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded) {
            if (why->isEmpty()) *why = QStringLiteral("Invalid bytesValue: not base64.");
            return std::nullopt;
        }
        return QVariant(*decoded);
    }
    case ValueTag::GeoPoint: {
        const QString reason = QStringLiteral("Invalid geoPointValue.");
        if (kind != Kind::Object) return shape<QVariant>(why, reason);
        beginObject();
        GeoPoint g;
        // A coordinate of the wrong kind is noted and the loop goes on, so the object is consumed
        // to its end and broken syntax behind it is reported first. A coordinate that is absent
        // keeps the value GeoPoint starts with.
        bool bad = false;
        while (nextKey()) {
            const bool lat = keyIs(QLatin1StringView("latitude")), lng = keyIs(QLatin1StringView("longitude"));
            if (!lat && !lng) {
                skipValue();
                continue;
            }
            if (peek() != Kind::Number) {
                bad = true;
                skipValue();
                continue;
            }
            auto d = readNumber();
            if (!d) return std::nullopt;
            (lat ? g.latitude : g.longitude) = *d;
        }
        if (m_failed) return std::nullopt;
        // The comparisons are false for NaN too.
        if (!bad && !(g.latitude >= -90 && g.latitude <= 90 && g.longitude >= -180 && g.longitude <= 180)) {
            if (why->isEmpty())
                *why = QStringLiteral(
                    "Invalid geoPointValue: the latitude must lie in [-90, 90] and the longitude in [-180, 180].");
            return std::nullopt;
        }
        if (bad) {
            if (why->isEmpty()) *why = reason;
            return std::nullopt;
        }
        return QVariant::fromValue(g);
    }
    case ValueTag::Array: {
        // Refused only when directly nested: an array inside a map inside an array is accepted,
        // because readFieldsAt reads its values with insideArray false.
        if (insideArray)
            return shape<QVariant>(why, QStringLiteral("Invalid value: an array cannot directly hold another array."));
        const QString reason = QStringLiteral("Invalid arrayValue.");
        if (kind != Kind::Object) return shape<QVariant>(why, reason);
        beginObject();
        QVariantList list;
        QString listWhy;
        bool bad = false;
        while (nextKey()) {
            if (!keyIs(QLatin1StringView("values"))) {
                skipValue();
                continue;
            }
            // A repeated "values" keeps the last list.
            list.clear();
            listWhy.clear();
            bad = false;
            if (peek() != Kind::Array) {
                bad = true;
                skipValue();
                continue;
            }
            beginArray();
            while (nextElement()) {
                // A bad element does not stop the loop. listWhy keeps the first reason, the
                // remaining elements are still read for their syntax, and the list is refused
                // afterwards.
                auto e = readValueAt(true, &listWhy);
                if (e) list.emplace_back(std::move(*e));
            }
        }
        if (m_failed) return std::nullopt;
        if (bad) {
            if (why->isEmpty()) *why = reason;
            return std::nullopt;
        }
        if (!listWhy.isEmpty()) {
            if (why->isEmpty()) *why = listWhy;
            return std::nullopt;
        }
        return movedIntoVariant(std::move(list));
    }
    case ValueTag::Map: {
        if (kind != Kind::Object) return shape<QVariant>(why, QStringLiteral("Invalid mapValue."));
        beginObject();
        // Starts as an empty map, so `{"mapValue":{}}` without "fields" is an empty map and not an
        // error.
        std::optional<QVariantMap> fields = QVariantMap();
        QString fieldsWhy;
        while (nextKey()) {
            if (!keyIs(QLatin1StringView("fields"))) {
                skipValue();
                continue;
            }
            fieldsWhy.clear();
            fields = readFieldsAt(&fieldsWhy);
        }
        if (m_failed) return std::nullopt;
        if (!fields) {
            if (why->isEmpty()) *why = fieldsWhy;
            return std::nullopt;
        }
        return movedIntoVariant(std::move(*fields));
    }
    case ValueTag::Unknown: break;
    }
    return shape<QVariant>(why,
                           QStringLiteral("Invalid value: unknown value type \"%1\".").arg(QString::fromUtf8(type)));
}

// The compact text the backend writes ({"name":{"stringValue":"x"},...}: no white space, no
// escaped names, one value type each) read straight through, without the general reader's
// bookkeeping per token. Anything else (white space, escapes in names, repeated or empty
// names, shapes that are refused, deep nesting) makes it give up, and the caller reads the same
// text again the general way, so that the results and reasons are the general reader's.
bool RestJsonReader::fastName(QString *name) {
    // An empty name is left to readFieldsAt, which has a reason for it. As with the other quick
    // methods, false may leave the cursor anywhere and the reader even failed; the caller has to
    // put both back.
    if (m_p == m_end || *m_p != '"') return false;
    QByteArrayView raw;
    bool escaped = false;
    if (!scanString(&raw, &escaped) || escaped || raw.isEmpty()) return false;
    if (m_p == m_end || *m_p != ':') return false;
    ++m_p;
    // internedKey() reads the name from these two members.
    m_key = raw;
    m_keyEscaped = false;
    *name = internedKey();
    return true;
}

// Each map level adds three brackets (the value, its mapValue, its fields), so 64 levels stay far
// below kMaxDepth although this path does not count them in m_depth.
bool RestJsonReader::fastFields(std::map<QString, QVariant> *out, int depth) {
    // At the opening brace of a "fields" object.
    if (depth > 64 || !expect("{")) return false;
    if (expect("}")) return true;
    // A map of a document that holds most of a large text (a client book of thousands of
    // clients): read in parts side by side. Only the first few such maps are looked at, so a
    // long answer of many small documents pays for no extra pass.
    if (depth == 1 && m_partedObjects < 2 && m_end - m_p >= kPartedObject && out->empty()) {
        ++m_partedObjects;
        // When this gives 0, neither the cursor nor `out` has changed, so the loop below can start
        // from the same place.
        if (fastFieldsInParts(out, depth)) return true;
    }
    QString name;
    do {
        if (!fastName(&name)) return false;
        QVariant value;
        if (!fastValue(&value, false, depth)) return false;
        // A name that repeats is left to the general reader (it keeps the last value).
        const auto before = out->size();
        // The hint makes insertion at the end constant time when names come in rising order; other
        // orders work too, just slower. A name already present is not inserted, which shows as an
        // unchanged size.
        out->emplace_hint(out->end(), std::move(name), std::move(value));
        if (out->size() == before) return false;
    } while (expect(","));
    return expect("}");
}

// The loop of fastFields for one slice of an object, without the braces: it must end exactly at
// the end of the slice.
bool RestJsonReader::fastMembers(std::map<QString, QVariant> *out, int depth) {
    QString name;
    do {
        if (!fastName(&name)) return false;
        QVariant value;
        if (!fastValue(&value, false, depth)) return false;
        const auto before = out->size();
        out->emplace_hint(out->end(), std::move(name), std::move(value));
        if (out->size() == before) return false;
    } while (expect(","));
    return m_p == m_end;
}

// Gives 1 when the object was read and 0 when it is left to the one-pass loop. One scan finds the
// closing brace and the top-level commas, the text is cut at some of these, each slice gets its
// own reader, and the maps are joined in order. The cursor and `out` change only after every check
// has passed.
int RestJsonReader::fastFieldsInParts(std::map<QString, QVariant> *out, int depth) {
    // The object's end and the commas between its members, strings stepped over whole.
    std::vector<const char *> commas;
    const char *p = m_p;
    int level = 0;
    while (p < m_end) {
        const char c = *p;
        if (c == '"') {
            for (++p;;) {
                const void *quote = std::memchr(p, '"', size_t(m_end - p));
                if (!quote) return 0;
                const char *q = static_cast<const char *>(quote);
                // A quote ends the string if an even number of backslashes stands before it: in
                // `a\"` there is one, so the quote is text, and in `a\\"` there are two, so it
                // closes the string.
                qsizetype backslashes = 0;
                while (q - backslashes > p && q[-1 - backslashes] == '\\') ++backslashes;
                p = q + 1;
                if (backslashes % 2 == 0) break;
            }
            continue;
        }
        if (c == '{' || c == '[') {
            ++level;
        } else if (c == '}' || c == ']') {
            // A closing bracket at level 0 is the object's own. Bracket kinds are not matched up
            // here; the readers of the slices find such errors.
            if (level == 0) break;
            --level;
        } else if (c == ',' && level == 0) {
            // Commas deeper down separate parts of a single member, and cutting there would tear
            // it apart.
            commas.push_back(p);
        }
        ++p;
    }
    if (p == m_end || *p != '}') return 0;
    const char *close = p;
    const qsizetype size = close - m_p;
    const int parts = partsFor(size, kPartedObject / 2);
    // At least 16 top-level commas per part are asked for, so 4 parts need 64 of them. An object
    // with a few huge members is not cut.
    if (parts < 2 || qsizetype(commas.size()) < parts * 16) return 0;
    // Cut at the comma nearest each share of the text.
    std::vector<QByteArrayView> texts;
    const char *from = m_p;
    for (int i = 1; i < parts; ++i) {
        // With 400000 bytes and 4 parts the targets lie at 100000, 200000 and 300000, and the cut
        // falls on the first comma at or after each. The commas were gathered from left to right,
        // so they are sorted as lower_bound requires.
        const char *target = m_p + size * i / parts;
        const auto at = std::lower_bound(commas.begin(), commas.end(), target);
        // Two targets find the same comma when one member is longer than a share. The second slice
        // would then be empty, so the split is dropped.
        if (at == commas.end() || *at <= from) return 0;
        texts.emplace_back(from, *at - from);
        from = *at + 1;
    }
    texts.emplace_back(from, close - from);
    std::vector<std::map<QString, QVariant>> read(texts.size());
    // One char per part, not vector<bool>: that packs several flags into one byte, and parts
    // writing side by side would race on it.
    std::vector<char> ok(texts.size(), 0);
    runInParts(int(texts.size()), [&](int i) {
        // Every part has its own reader, with its own cursor, key and failure state, and writes
        // just its own slot in `read` and `ok`. These are locals captured by reference, so
        // runInParts has to return only after all parts are done.
        RestJsonReader part(texts[size_t(i)]);
        ok[size_t(i)] = part.fastMembers(&read[size_t(i)], depth) && !part.m_failed;
    });
    // Each part in order, and the names rising from one part to the next (the store writes
    // them sorted): anything else is the one-pass reader's, which knows what to do with it.
    for (size_t i = 0; i < read.size(); ++i) {
        if (!ok[i] || read[i].empty()) return 0;
        // Each map is sorted in itself, so comparing the last name of one with the first of the
        // next is enough. The strict comparison also turns away a name that appears on both sides
        // of a cut.
        if (i > 0 && !(std::prev(read[i - 1].end())->first < read[i].begin()->first)) return 0;
    }
    *out = std::move(read[0]);
    // extract() hands over the tree nodes themselves, so no name or value is copied. The order
    // checked above makes the end the right place for each.
    for (size_t i = 1; i < read.size(); ++i)
        while (!read[i].empty()) out->insert(out->end(), read[i].extract(read[i].begin()));
    // Passes the closing brace, which the slices left out.
    m_p = close + 1;
    return 1;
}

// Accepts exactly `{"<type>":<value>}` without white space. On false the contents of `value` do
// not count.
bool RestJsonReader::fastValue(QVariant *value, bool insideArray, int depth) {
    if (!expect("{\"")) return false;
    const char *type = m_p;
    while (m_p < m_end && *m_p != '"' && *m_p != '\\') ++m_p;
    // A backslash in the type name stops the scan as well and makes the quick path give up.
    if (m_p == m_end || *m_p != '"') return false;
    const ValueTag tag = valueTag(QByteArrayView(type, m_p - type));
    ++m_p;
    if (!expect(":")) return false;
    switch (tag) {
    case ValueTag::String: {
        if (m_p == m_end || *m_p != '"') return false;
        QByteArrayView raw;
        bool escaped = false;
        if (!scanString(&raw, &escaped)) return false;
        *value = movedIntoVariant(sharedText(raw, escaped));
        break;
    }
    case ValueTag::Integer: {
        if (m_p == m_end || *m_p != '"') return false;
        QByteArrayView raw;
        bool escaped = false;
        // Unlike a string value, a number written with escapes is not decoded here.
        if (!scanString(&raw, &escaped) || escaped) return false;
        // An integer of 19 digits gives up as well, although it may be valid; the general path
        // then reads it through toLongLong.
        const auto n = plainInteger(raw);
        if (!n) return false;
        *value = QVariant::fromValue<qint64>(*n);
        break;
    }
    case ValueTag::Timestamp: {
        if (m_p == m_end || *m_p != '"') return false;
        QByteArrayView raw;
        bool escaped = false;
        if (!scanString(&raw, &escaped) || escaped) return false;
        // The nanoseconds are cut to whole microseconds: 123456789 - 789 leaves 123456000.
        // readTimestampAt does the same, so both paths give equal values.
        const auto t = Timestamp::parseRfc3339(raw);
        if (!t) return false;
        *value = QVariant::fromValue(Timestamp(t->seconds, t->nanoseconds - t->nanoseconds % 1000));
        break;
    }
    case ValueTag::Boolean:
        if (expect("true")) *value = QVariant(true);
        else if (expect("false")) *value = QVariant(false);
        else return false;
        break;
    case ValueTag::Null:
        if (!expect("null")) return false;
        *value = nullValue();
        break;
    case ValueTag::Map: {
        // A map without fields may come as a bare `{}`.
        if (expect("{}")) {
            *value = QVariant(QVariantMap());
            break;
        }
        std::map<QString, QVariant> fields;
        if (!expect("{\"fields\":") || !fastFields(&fields, depth + 1) || !expect("}")) return false;
        *value = movedIntoVariant(QVariantMap(std::move(fields)));
        break;
    }
    case ValueTag::Array: {
        // Given up without a reason; readTypedValue supplies it on the second reading.
        if (insideArray) return false;
        QVariantList list;
        if (!expect("{}")) {
            if (!expect("{\"values\":[")) return false;
            if (!expect("]")) {
                // Gathered here and moved into a list made at its size: a list grown element by
                // element was allocated four times over for ten elements.
                QVarLengthArray<QVariant, 16> elements;
                do {
                    elements.emplace_back();
                    // Elements are read with insideArray true, but a map among them passes false
                    // on to its own fields.
                    if (!fastValue(&elements.back(), true, depth + 1)) return false;
                } while (expect(","));
                if (!expect("]")) return false;
                list.reserve(elements.size());
                for (QVariant &element : elements) list.emplace_back(std::move(element));
            }
            if (!expect("}")) return false;
        }
        *value = movedIntoVariant(std::move(list));
        break;
    }
    case ValueTag::Unknown: return false;
    default: {
        // The rarer types through the general code for the value alone.
        QString why;
        // The cursor is behind the quote and the colon, so two bytes come off: for "bytesValue"
        // the distance is 12 and the name 10. The reason is dropped, as the general path finds it
        // again.
        auto v = readTypedValue(insideArray, QByteArrayView(type, m_p - type - 2), &why);
        if (!v || m_failed) return false;
        *value = std::move(*v);
        break;
    }
    }
    // A second value type shows up as a comma here and makes the quick path give up.
    return expect("}");
}

// The two ways of reading a "fields" object meet here. The general one calls this method again for
// nested maps, so these get their own quick try and an odd value slows down just the levels around
// it.
std::optional<QVariantMap> RestJsonReader::readFieldsAt(QString *why) {
    if (peek() != Kind::Object) return shape<QVariantMap>(why, QStringLiteral("Invalid fields: expected an object."));
    {
        const char *start = m_p;
        const int depth = m_depth;
        std::map<QString, QVariant> fast;
        // Deep nesting is the general reader's (it counts the depth against its limit).
        if (m_depth < 64 && fastFields(&fast, 0)) {
            // The quick path bypasses stepInContainer, so the state it leaves after a closing
            // bracket is set by hand. Otherwise m_last could still say String, and a text cut off
            // here would get the wrong error code.
            m_first = false;
            m_last = Token::Other;
            return QVariantMap(std::move(fast));
        }
        // Read again the general way, from the same place and state.
        m_p = start;
        m_depth = depth;
        // Clearing the failure hides no earlier error: peek() above would have answered Invalid on
        // a reader that had already failed.
        m_failed = false;
        m_syntax = false;
        m_error.clear();
    }
    beginObject();
    // Built as the standard map under QVariantMap and handed over whole at the end: each field
    // is moved in at the end of the tree, with none of QMap's per-insertion sharing checks.
    std::map<QString, QVariant> out;
    QString firstWhy;
    while (nextKey()) {
        if (m_key.isEmpty()) {
            if (firstWhy.isEmpty()) firstWhy = QStringLiteral("Invalid fields: a field name is empty.");
            skipValue();
            continue;
        }
        // Needed before readValueAt, which overwrites m_key, and kept for the reason below.
        QString name = internedKey();
        QString valueWhy;
        auto v = readValueAt(false, &valueWhy);
        if (!v) {
            // An empty valueWhy means broken syntax, which m_error already describes.
            if (firstWhy.isEmpty() && !valueWhy.isEmpty()) firstWhy = fieldReason(name, valueWhy);
            continue;
        }
        // Once a field is refused the map will not be returned, so later values are read for their
        // syntax but not stored.
        if (!firstWhy.isEmpty()) continue;
        // The store writes names in order: the hint makes each insertion constant time. A name
        // that repeats keeps its last value.
        out.insert_or_assign(out.end(), std::move(name), std::move(*v));
    }
    if (m_failed) return std::nullopt;
    if (!firstWhy.isEmpty()) {
        if (why->isEmpty()) *why = firstWhy;
        return std::nullopt;
    }
    return QVariantMap(std::move(out));
}

std::optional<Timestamp> RestJsonReader::readTimestampAt(QString *why) {
    if (peek() != Kind::String)
        return shape<Timestamp>(why, QStringLiteral("Invalid timestamp: expected RFC 3339 text."));
    QByteArrayView raw;
    bool escaped = false;
    if (!scanString(&raw, &escaped)) return std::nullopt;
    // Text without escapes is parsed straight from its bytes. Whatever fails here goes through
    // RestCodec::decodeTimestamp, which makes the final decision and words the reason.
    if (!escaped)
        if (auto t = Timestamp::parseRfc3339(raw)) return Timestamp(t->seconds, t->nanoseconds - t->nanoseconds % 1000);
    QString reason;
    auto t = RestCodec::decodeTimestamp(QJsonValue(decodeString(raw, escaped)), &reason);
    if (!t && why->isEmpty()) *why = reason;
    return t;
}

// Here a document that is refused fails the reader as a whole. The overload with `why` leaves it
// usable after a shape error, so a caller can go on to the next document.
std::optional<Document> RestJsonReader::readDocument(const QString &root) {
    QString why;
    auto d = readDocument(root, &why);
    if (!d) failWith(why);
    return m_failed ? std::nullopt : d;
}

std::optional<Document> RestJsonReader::readDocument(const QString &root, QString *why) {
    why->clear();
    QString name, fieldsWhy, timeWhy[2];
    // The path straight from the name's bytes when it is plainly under the root (the rule);
    // anything else is judged the general way, with its reason.
    std::optional<QString> plainPath;
    // The root is converted once and reused while it stays the same. The null test makes the first
    // call fill m_rootUtf8 even for an empty root, since a null and an empty QString compare
    // equal. The added slash keeps ".../documents" from matching ".../documentsX/a".
    if (m_rootText != root || m_rootText.isNull()) {
        m_rootText = root;
        m_rootUtf8 = root.toUtf8() + '/';
    }
    // Missing "fields" and missing times are accepted: they keep the empty map and the default
    // Timestamp set here.
    std::optional<QVariantMap> fields = QVariantMap();
    std::optional<Timestamp> times[2] = {Timestamp(), Timestamp()};
    if (peek() == Kind::Object) {
        beginObject();
        while (nextKey()) {
            if (keyIs(QLatin1StringView("name"))) {
                // A repeated "name" starts over, so the last one counts.
                name.clear();
                plainPath.reset();
                if (peek() == Kind::String) {
                    QByteArrayView raw;
                    bool escaped = false;
                    // m_failed is set at this point, and the check after the loop returns.
                    if (!scanString(&raw, &escaped)) break;
                    if (!escaped && raw.startsWith(m_rootUtf8)) {
                        QString path = QString::fromUtf8(raw.sliced(m_rootUtf8.size()));
                        if (ResourcePath::isDocumentPath(path)) plainPath = std::move(path);
                    }
                    // A plain path makes the full name unnecessary. Otherwise it is kept for
                    // documentPath, which judges it after the object has been read.
                    if (!plainPath) name = decodeString(raw, escaped);
                } else {
                    // The name stays empty and is judged as such by documentPath.
                    skipValue();
                }
            } else if (keyIs(QLatin1StringView("fields"))) {
                fieldsWhy.clear();
                fields = readFieldsAt(&fieldsWhy);
            } else if (const int slot = keyIs(QLatin1StringView("createTime"))   ? 0
                                        : keyIs(QLatin1StringView("updateTime")) ? 1
                                                                                 : -1;
                       slot >= 0) {
                // Slot 0 is createTime and slot 1 updateTime. Each has its own reason, so that a
                // repeated member replaces the earlier result together with its reason.
                timeWhy[slot].clear();
                times[slot] = readTimestampAt(&timeWhy[slot]);
            } else {
                skipValue();
            }
        }
    } else {
        // A value that is no object is stepped over and then treated like a document without a
        // name.
        skipValue();
    }
    // On broken syntax `why` may still be empty; the message is in m_error.
    if (m_failed) return std::nullopt;
    // Reasons in the order the REST codec has always checked them.
    auto path = plainPath ? std::move(plainPath) : RestCodec::documentPath(root, name, why);
    if (!path) return std::nullopt;
    // With several things wrong, the name is reported first, then the fields, createTime and
    // updateTime, whatever their order in the text.
    if (!fields) {
        *why = fieldsWhy;
        return std::nullopt;
    }
    for (int i = 0; i < 2; ++i)
        if (!times[i]) {
            *why = timeWhy[i];
            return std::nullopt;
        }
    return Document{*path, std::move(*fields), *times[0], *times[1]};
}

}  // namespace docs
