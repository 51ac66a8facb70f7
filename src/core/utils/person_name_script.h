#pragma once

// People's names are stored in whatever script they were typed in (Serbian Latin or Cyrillic);
// these show a name in the script that the interface language prefers.

#include <QtCore/QString>

namespace core {

// True for "ru", "ru-…" and any tag containing "cyrl" (after trimming, any letter case).
bool prefersCyrillicScript(const QString &localeTag);

// The trimmed name in Cyrillic when the tag prefers it, else in Latin. A name of blanks (or
// empty) is returned unchanged.
QString formatPersonNameForLocaleTag(const QString &name, const QString &localeTag);

namespace detail {

bool containsCyrillic(const QString &text);
bool containsLatin(const QString &text);
// Serbian Cyrillic letters to Latin (Љ, Њ, Џ become "Lj", "Nj", "Dž"); everything else stays.
QString toLatin(const QString &text);
// Serbian Latin letters to Cyrillic, the digraphs dž, lj, nj (in their capital forms too) to one
// letter each. A text that is already Cyrillic only is returned unchanged.
QString toSerbianCyrillic(const QString &text);

}  // namespace detail

}  // namespace core
