#pragma once

#include <QtCore/QByteArrayView>
#include <QtCore/QString>

#include <optional>

namespace cloud {

// Text that arrives from outside must be text: valid UTF-8, and in JSON no "\u" escape that
// leaves half of a surrogate pair. Such a half cannot be stored (UTF-8 has no form for it), so
// two different names would collapse into one replacement character; the backend refuses the
// request instead (400 INVALID_ARGUMENT) and writes nothing.
class RequestText {
public:
    static bool isValidUtf8(QByteArrayView bytes);
    // Why a JSON text holds something that is not text (a lone surrogate escape, bytes that are
    // not UTF-8); nullopt when it holds none. Only escapes inside strings count; the JSON's own
    // syntax is left to the parser.
    static std::optional<QString> jsonProblem(QByteArrayView json);
    // The same for a request target once its percent escapes are decoded.
    static std::optional<QString> targetProblem(QByteArrayView target);
};

}  // namespace cloud
