/*
 * Builds the arguments of a translation request and turns its answer into a map from locale tag to
 * text, with a locally made map for when there is no usable answer.
 */
#include "shared/base/translation_texts.h"

#include "shared/base/serbian_script.h"
#include "shared/base/value_readers.h"

namespace base {

QVariantMap TranslationTexts::arguments(const BusinessPath &business, const QString &text) {
    return {{QStringLiteral("cityCollection"), business.cityCollection()},
            {QStringLiteral("businessId"), business.businessId()},
            {QStringLiteral("text"), text}};
}

std::optional<LocalizedStrings> TranslationTexts::readTranslations(const QVariant &result) {
    const std::optional<QVariantMap> answer = asMap(result);
    if (!answer) return std::nullopt;
    const QVariant translations = answer->value(QStringLiteral("translations"));
    // Without this test normalizeMap would turn a missing "translations" into an empty map, the
    // same as an answer that has none.
    if (!asMap(translations)) return std::nullopt;
    return normalizeMap(translations);
}

LocalizedStrings TranslationTexts::normalizeMap(const QVariant &value) {
    LocalizedStrings out;
    const std::optional<QVariantMap> map = asMap(value);
    if (!map) return out;
    for (auto it = map->cbegin(); it != map->cend(); ++it) {
        const QString key = it.key().trimmed();
        const QString text = textForm(it.value()).trimmed();
        // Tags that become equal by trimming share one entry: " en" sorts before "en", so the text
        // of "en" stays.
        if (!key.isEmpty() && !text.isEmpty()) out.insert(key, text);
    }
    return out;
}

LocalizedStrings TranslationTexts::fallbackTranslations(const QString &text) {
    LocalizedStrings out;
    for (const char *tag : {"bs", "hr", "sr-Latn", "en", "de", "ru", "hu"}) out.insert(QString::fromLatin1(tag), text);
    // Only this entry changes script: "Ljubav" becomes "Љубав".
    out.insert(QStringLiteral("sr-Cyrl"), serbianLatinToCyrillic(text));
    return out;
}

}  // namespace base
