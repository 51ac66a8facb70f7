/*
 * Converts Serbian text between Cyrillic and Latin letters and detects which script a text
 * contains. One letter table serves both directions, and a second table handles the Latin pairs
 * that stand for one Cyrillic letter. The lookup tables are built from these on first use and then
 * shared. Characters found in no table are copied unchanged, so digits, punctuation and emoji
 * survive.
 */
#include "shared/base/serbian_script.h"

#include <QtCore/QHash>

namespace base {

namespace {

struct Letter {
    char16_t cyrillic;
    // A null-terminated string rather than one character, because letters such as "Lj" need two
    // units.
    const char16_t *latin;
};

// The Serbian alphabet, capital and small forms.
constexpr Letter kLetters[] = {
    {u'А', u"A"},  {u'а', u"a"},  {u'Б', u"B"},  {u'б', u"b"},  {u'В', u"V"}, {u'в', u"v"}, {u'Г', u"G"}, {u'г', u"g"},
    {u'Д', u"D"},  {u'д', u"d"},  {u'Ђ', u"Đ"},  {u'ђ', u"đ"},  {u'Е', u"E"}, {u'е', u"e"}, {u'Ж', u"Ž"}, {u'ж', u"ž"},
    {u'З', u"Z"},  {u'з', u"z"},  {u'И', u"I"},  {u'и', u"i"},  {u'Ј', u"J"}, {u'ј', u"j"}, {u'К', u"K"}, {u'к', u"k"},
    {u'Л', u"L"},  {u'л', u"l"},  {u'Љ', u"Lj"}, {u'љ', u"lj"}, {u'М', u"M"}, {u'м', u"m"}, {u'Н', u"N"}, {u'н', u"n"},
    {u'Њ', u"Nj"}, {u'њ', u"nj"}, {u'О', u"O"},  {u'о', u"o"},  {u'П', u"P"}, {u'п', u"p"}, {u'Р', u"R"}, {u'р', u"r"},
    {u'С', u"S"},  {u'с', u"s"},  {u'Т', u"T"},  {u'т', u"t"},  {u'Ћ', u"Ć"}, {u'ћ', u"ć"}, {u'У', u"U"}, {u'у', u"u"},
    {u'Ф', u"F"},  {u'ф', u"f"},  {u'Х', u"H"},  {u'х', u"h"},  {u'Ц', u"C"}, {u'ц', u"c"}, {u'Ч', u"Č"}, {u'ч', u"č"},
    {u'Џ', u"Dž"}, {u'џ', u"dž"}, {u'Ш', u"Š"},  {u'ш', u"š"},
};

// The digraphs that stand for one Cyrillic letter. The mixed forms with a small first letter
// ("dŽ", "lJ", "nJ") are two letters.
struct Digraph {
    const char16_t *latin;
    char16_t cyrillic;
};
constexpr Digraph kDigraphs[] = {
    {u"Dž", u'Џ'}, {u"DŽ", u'Џ'}, {u"dž", u'џ'}, {u"Lj", u'Љ'}, {u"LJ", u'Љ'},
    {u"lj", u'љ'}, {u"Nj", u'Њ'}, {u"NJ", u'Њ'}, {u"nj", u'њ'},
};

const QHash<char16_t, QString> &toLatinTable() {
    static const QHash<char16_t, QString> table = [] {
        QHash<char16_t, QString> t;
        for (const Letter &l : kLetters) t.insert(l.cyrillic, QString::fromUtf16(l.latin));
        return t;
    }();
    return table;
}

const QHash<char16_t, char16_t> &toCyrillicTable() {
    static const QHash<char16_t, char16_t> table = [] {
        QHash<char16_t, char16_t> t;
        for (const Letter &l : kLetters) {
            const QString latin = QString::fromUtf16(l.latin);
            // Two-unit spellings are left to digraphTable(), since this table is keyed by a single
            // character.
            if (latin.size() == 1) t.insert(latin.at(0).unicode(), l.cyrillic);
        }
        return t;
    }();
    return table;
}

const QHash<QString, char16_t> &digraphTable() {
    static const QHash<QString, char16_t> table = [] {
        QHash<QString, char16_t> t;
        for (const Digraph &d : kDigraphs) t.insert(QString::fromUtf16(d.latin), d.cyrillic);
        return t;
    }();
    return table;
}

}  // namespace

bool containsCyrillic(const QString &text) {
    for (const QChar c : text) {
        // Covers the whole basic Cyrillic block, so letters outside the Serbian alphabet count
        // too.
        if (c.unicode() >= 0x0400 && c.unicode() <= 0x04FF) return true;
    }
    return false;
}

bool containsLatin(const QString &text) {
    // Besides A to Z only these marked letters count as Latin, so a lone "é" gives false.
    static const QString marked = QStringLiteral("ČĆŠĐŽčćšđž");
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || marked.contains(c)) return true;
    }
    return false;
}

QString serbianCyrillicToLatin(const QString &text) {
    const auto &table = toLatinTable();
    QString out;
    // The extra room is for letters that become two characters. It is only a hint, and the text
    // grows further when needed.
    out.reserve(text.size() + 4);
    for (const QChar c : text) {
        const auto it = table.constFind(c.unicode());
        if (it != table.constEnd()) out += *it;
        else out += c;
    }
    return out;
}

// Tries a pair before a single letter at each position. "njiva" matches "nj" first and gives
// "њива", where letter-by-letter conversion would give "нјива".
QString serbianLatinToCyrillic(const QString &text) {
    const auto &singles = toCyrillicTable();
    const auto &digraphs = digraphTable();
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        // A pair needs a following character, so the last letter goes straight to the single
        // table.
        if (i + 1 < text.size()) {
            const auto it = digraphs.constFind(text.mid(i, 2));
            if (it != digraphs.constEnd()) {
                out += QChar(*it);
                // Skips both letters of the pair so that the second is not converted again.
                i += 2;
                continue;
            }
        }
        const QChar c = text.at(i);
        const auto it = singles.constFind(c.unicode());
        // Letters without a Serbian counterpart, such as "q" or "w", stay Latin, so the result can
        // mix scripts.
        out += it != singles.constEnd() ? QChar(*it) : c;
        ++i;
    }
    return out;
}

}  // namespace base
