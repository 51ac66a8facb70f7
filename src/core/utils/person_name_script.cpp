#include "core/utils/person_name_script.h"

#include "shared/base/serbian_script.h"

namespace core {

bool prefersCyrillicScript(const QString &localeTag) {
    const QString tag = localeTag.trimmed().toLower();
    return tag == QLatin1String("ru") || tag.startsWith(QLatin1String("ru-")) || tag.contains(QLatin1String("cyrl"));
}

QString formatPersonNameForLocaleTag(const QString &name, const QString &localeTag) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) return name;
    return prefersCyrillicScript(localeTag) ? detail::_toSerbianCyrillic(trimmed) : detail::_toLatin(trimmed);
}

namespace detail {

bool _containsCyrillic(const QString &text) { return base::containsCyrillic(text); }
bool _containsLatin(const QString &text) { return base::containsLatin(text); }

QString _toLatin(const QString &text) {
    if (!base::containsCyrillic(text)) return text;
    return base::serbianCyrillicToLatin(text);
}

QString _toSerbianCyrillic(const QString &text) {
    if (base::containsCyrillic(text) && !base::containsLatin(text)) return text;
    return base::serbianLatinToCyrillic(text);
}

}  // namespace detail

}  // namespace core
