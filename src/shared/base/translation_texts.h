#pragma once

#include "shared/base/business_path.h"

#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/QVariantMap>

#include <optional>

namespace base {

// Locale tag -> text. Only non-blank tags with non-blank texts, both trimmed.
using LocalizedStrings = QMap<QString, QString>;

// What the callers of the server function "translateBusinessServiceText" share: the arguments
// it takes, how its answer is read, and the local names used when it gives none.
class TranslationTexts {
public:
    static inline const QString kFunctionName = QStringLiteral("translateBusinessServiceText");

    // {"cityCollection", "businessId", "text"} for the business and the (trimmed) text.
    static QVariantMap arguments(const BusinessPath &business, const QString &text);
    // The normalised "translations" of an answer when that member is a map (possibly empty
    // then); none when the answer is not a map or its "translations" is not one.
    static std::optional<LocalizedStrings> readTranslations(const QVariant &result);
    // Keys and values in their text form, trimmed; entries with an empty key or value dropped.
    // Anything but a map gives an empty map.
    static LocalizedStrings normalizeMap(const QVariant &value);
    // The eight tags "bs", "hr", "sr-Latn", "sr-Cyrl", "en", "de", "ru", "hu", each with the text;
    // "sr-Cyrl" in Serbian Cyrillic letters.
    static LocalizedStrings fallbackTranslations(const QString &text);
};

}  // namespace base
