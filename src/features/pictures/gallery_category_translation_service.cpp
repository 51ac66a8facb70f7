/*
 * Gets a category name's translations from a server function and falls back to the name itself
 * when that yields nothing usable. translate() does its work in a free coroutine; the static
 * helpers only forward to the shared text routines.
 */
#include "features/pictures/gallery_category_translation_service.h"

#include "platform/tasks/task_failures.h"
#include "shared/base/serbian_script.h"

#include <QtCore/QDebug>

namespace pictures {

namespace {

// Takes the functions client by value, so the coroutine doesn't reach into the service object
// after a suspension.
QCoro::Task<base::LocalizedStrings> translateThrough(platform::FunctionsClient functions, base::BusinessPath business,
                                                     QString text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) co_return base::LocalizedStrings();
    const QVariantMap args = base::TranslationTexts::arguments(business, trimmed);
    const QString name = base::TranslationTexts::kFunctionName;
    auto calling = functions.call(name, args);
    // A failed call arrives here as a value instead of an exception, which lets one path below
    // serve both kinds of failure.
    const platform::Outcome<QVariant> called = co_await platform::outcomeOf(std::move(calling));
    if (called.failure) {
        qDebug().noquote() << QStringLiteral("GalleryCategoryTranslationService.translate failed: ") + *called.failure +
                                  QLatin1Char('\n');
    } else if (std::optional<base::LocalizedStrings> translations =
                   base::TranslationTexts::readTranslations(*called.value)) {
        co_return std::move(*translations);
    }
    // Reached after a failed call and after an answer without readable translations; only the
    // first is logged.
    co_return base::TranslationTexts::fallbackTranslations(trimmed);
}

}  // namespace

GalleryCategoryTranslationService::GalleryCategoryTranslationService()
    : m_functions(platform::FunctionsClient::kDefaultRegion) {}

QCoro::Task<base::LocalizedStrings> GalleryCategoryTranslationService::translate(base::BusinessPath business,
                                                                                 QString text) const {
    return translateThrough(m_functions, std::move(business), std::move(text));
}

base::LocalizedStrings GalleryCategoryTranslationService::normalize(const QVariant &value) {
    return base::TranslationTexts::normalizeMap(value);
}

base::LocalizedStrings GalleryCategoryTranslationService::fallback(const QString &text) {
    return base::TranslationTexts::fallbackTranslations(text);
}

QString GalleryCategoryTranslationService::toSerbianCyrillic(const QString &text) {
    return base::serbianLatinToCyrillic(text);
}

}  // namespace pictures
