/*
 * Capitalises sentence starts, cuts the text to the limit and words the counter, all as pure
 * functions on strings.
 */
#include "features/home/announcement/sentence_case_formatter.h"

#include "shared/base/grapheme_text.h"

namespace home {

bool SentenceCaseFormatter::isLetter(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= 0x00C0 && u <= 0x017E) ||
           (u >= 0x0410 && u <= 0x044F);
}

SentenceCaseFormatter::Value SentenceCaseFormatter::format(const QString &text, int caret) {
    if (text.isEmpty()) return {text, caret};
    QString out;
    out.reserve(text.size());
    bool sentenceStart = true;
    for (const QChar c : text) {
        // Spaces, digits and quotes leave the flag set: in "zdravo. 3 nova" the "n" is the first
        // letter after the full stop, giving "Zdravo. 3 Nova".
        if (sentenceStart && isLetter(c)) {
            out.append(c.toUpper());  // the simple mapping of one unit: "ß" stays one unit
            sentenceStart = false;
            continue;
        }
        out.append(c);
        if (c == u'.' || c == u'!' || c == u'?') sentenceStart = true;
    }
    return {out, qBound(0, caret, int(out.size()))};
}

QString AnnouncementText::limited(const QString &text) { return base::GraphemeText::left(text, kMaxLength); }

QString AnnouncementText::counter(const QString &text) {
    // The limit is spelled out in this literal, so a change of kMaxLength must be made here as
    // well.
    return QString::number(base::GraphemeText::count(text)) + QStringLiteral("/500");
}

}  // namespace home
