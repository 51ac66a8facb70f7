#pragma once

// The announcement field's rewriting of every edit: the first letter of each sentence in upper
// case, and no more than 500 characters as a reader counts them.

#include <QtCore/QString>

namespace home {

class SentenceCaseFormatter {
public:
    struct Value {
        QString text;
        int caret = 0;  // a collapsed caret
        bool operator==(const Value &) const = default;
    };

    // Walks the UTF-16 units with a start-of-sentence flag (set at the start and after ".", "!"
    // and "?"): while it is set, the first letter of the class below is upper-cased, one unit at
    // a time, and clears it. Nothing is ever lower-cased. The caret stays where the edit left it,
    // held inside the result.
    static Value format(const QString &text, int caret);
    // The letters that start a sentence: A-Z, a-z, U+00C0-U+017E, U+0410-U+044F. Other letters
    // (Cyrillic ones such as "љ" among them) neither count nor clear the flag.
    static bool isLetter(QChar c);
};

struct AnnouncementText {
    static constexpr int kMaxLength = 500;
    // The text cut to kMaxLength characters.
    static QString limited(const QString &text);
    // "<count>/500".
    static QString counter(const QString &text);
};

}  // namespace home
