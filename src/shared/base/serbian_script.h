#pragma once

// The Serbian alphabet in its two scripts, letter for letter. The desk shows names and catalog
// texts in the script a language prefers, and the backend answers translation requests with
// both forms; both go through these so that one text never reads two ways.

#include <QtCore/QString>

namespace base {

// Any letter of the Cyrillic block.
bool containsCyrillic(const QString &text);
// Any Latin letter a-z (either case) or one of the Serbian marked letters.
bool containsLatin(const QString &text);
// Serbian Cyrillic letters to Latin (Љ, Њ, Џ become "Lj", "Nj", "Dž"); everything else stays.
QString serbianCyrillicToLatin(const QString &text);
// Serbian Latin letters to Cyrillic, walking the text from its start: the digraphs "Dž", "DŽ",
// "dž", "Lj", "LJ", "lj", "Nj", "NJ", "nj" first (one letter each), then single letters. Every
// other character (Q, W, X, Y, digits, Cyrillic already there) stays.
QString serbianLatinToCyrillic(const QString &text);

}  // namespace base
