/*
 * Decides whether request bytes are well-formed text, without changing or storing them. The JSON
 * check first validates the raw bytes, then walks them once, tracking whether it is inside a
 * string, and looks at the escapes found there. The target check validates the bytes that
 * percent-decoding yields.
 */
#include "cloud/http/request_text.h"

#include <QtCore/QByteArray>
#include <QtCore/QStringDecoder>

namespace cloud {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The code unit of "\uXXXX" at `p` (pointing at the backslash), or -1 when it is not one.
int escapedUnit(const char *p, const char *end) {
    if (end - p < 6 || p[0] != '\\' || p[1] != 'u') return -1;
    int unit = 0;
    for (int i = 2; i < 6; ++i) {
        const int h = hexValue(p[i]);
        if (h < 0) return -1;
        unit = unit * 16 + h;
    }
    return unit;
}

bool isHigh(int unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLow(int unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

const QString kLoneSurrogate =
    QStringLiteral("The request holds text that is not valid Unicode (half of a surrogate pair).");
const QString kNotUtf8 = QStringLiteral("The request holds text that is not valid UTF-8.");

}  // namespace

bool RequestText::isValidUtf8(QByteArrayView bytes) {
    // Plain ASCII is the common case and needs no decoder.
    bool ascii = true;
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii) return true;
    // Stateless makes a sequence cut off at the end of the input an error instead of a state kept
    // for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder.decode(bytes);
    return !decoder.hasError();
}

std::optional<QString> RequestText::jsonProblem(QByteArrayView json) {
    if (!isValidUtf8(json)) return kNotUtf8;
    const char *p = json.data();
    const char *end = p + json.size();
    bool inString = false;
    while (p < end) {
        const char c = *p;
        if (!inString) {
            if (c == '"') inString = true;
            ++p;
            continue;
        }
        if (c == '"') {
            inString = false;
            ++p;
            continue;
        }
        if (c != '\\') {
            ++p;
            continue;
        }
        const int unit = escapedUnit(p, end);
        if (unit < 0) {
            p += 2;  // "\n", "\\", "\"", ...: the escaped character is never the end of a string
            continue;
        }
        // A high half consumes its partner below, so a low half met here has none before it.
        if (isLow(unit)) return kLoneSurrogate;
        if (isHigh(unit)) {
            if (!isLow(escapedUnit(p + 6, end))) return kLoneSurrogate;
            p += 12;
            continue;
        }
        p += 6;
    }
    return std::nullopt;
}

std::optional<QString> RequestText::targetProblem(QByteArrayView target) {
    if (!target.contains('%') && isValidUtf8(target)) return std::nullopt;
    // "%FF" is plain ASCII as sent but decodes to the byte 0xFF, which UTF-8 never contains, so
    // the check must follow the decoding.
    if (!isValidUtf8(QByteArray::fromPercentEncoding(target.toByteArray()))) return kNotUtf8;
    return std::nullopt;
}

}  // namespace cloud
