#pragma once

// Lengths of texts as their readers see them: one letter with its accents, or one emoji made of
// several code points, is one character. The announcement's field and the backend that takes
// the announcement count the same way.

#include <QtCore/QString>

namespace base {

class GraphemeText {
public:
    static int count(const QString &text);
    // The first `max` characters of `text` (all of it when it has no more).
    static QString left(const QString &text, int max);
};

}  // namespace base
