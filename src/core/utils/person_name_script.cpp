/*
 * Shows a person's name in the script that a locale tag asks for. The tag picks the direction, and
 * the detail functions convert only when the text holds letters of the other script.
 */
#include "core/utils/person_name_script.h"

#include "shared/base/serbian_script.h"

namespace core {

// "sr-Cyrl-RS" matches through "cyrl"; the hyphen in "ru-" keeps other tags that merely begin with
// "ru" from matching.
bool prefersCyrillicScript(const QString &localeTag) {
    const QString tag = localeTag.trimmed().toLower();
    return tag == QLatin1String("ru") || tag.startsWith(QLatin1String("ru-")) || tag.contains(QLatin1String("cyrl"));
}

QString formatPersonNameForLocaleTag(const QString &name, const QString &localeTag) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) return name;
    return prefersCyrillicScript(localeTag) ? detail::toSerbianCyrillic(trimmed) : detail::toLatin(trimmed);
}

namespace detail {

bool containsCyrillic(const QString &text) { return base::containsCyrillic(text); }
bool containsLatin(const QString &text) { return base::containsLatin(text); }

QString toLatin(const QString &text) {
    if (!base::containsCyrillic(text)) return text;
    return base::serbianCyrillicToLatin(text);
}

QString toSerbianCyrillic(const QString &text) {
    // A name mixing both scripts goes on to the converter, which handles its Latin part.
    if (base::containsCyrillic(text) && !base::containsLatin(text)) return text;
    return base::serbianLatinToCyrillic(text);
}

}  // namespace detail

}  // namespace core
