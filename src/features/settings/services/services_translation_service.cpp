/*
 * Asks a server function for the translations of a text through a replaceable caller, and falls
 * back to locally made texts when that brings nothing usable. The default constructor uses the
 * caller that goes through core::CallableFallback; the other accepts any function of the same
 * shape, so the same rules can run without a server.
 */
#include "features/settings/services/services_translation_service.h"

#include "core/firebase/callable_fallback.h"
#include "shared/base/app_error.h"
#include "shared/base/business_path.h"
#include "shared/base/translation_texts.h"
#include "shared/base/value_readers.h"

#include <QtCore/QDebug>

namespace settings {

namespace {

QCoro::Task<QVariantMap> callFunction(QString name, QVariantMap args) {
    QVariantMap result = co_await core::CallableFallback::call(std::move(name), std::move(args));
    co_return result;
}

}  // namespace

ServicesTranslationService::ServicesTranslationService() : m_call(&callFunction) {}

ServicesTranslationService::ServicesTranslationService(Caller caller) : m_call(std::move(caller)) {}

QCoro::Task<LocalizedStrings> ServicesTranslationService::translateName(base::BusinessPath business,
                                                                        QString text) const {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) co_return LocalizedStrings();
    const QVariantMap args = base::TranslationTexts::arguments(business, trimmed);
    const QString name = base::TranslationTexts::kFunctionName;
    try {
        const QVariantMap result = co_await m_call(name, args);
        // An answer that cannot be read leaves this test without returning and goes on to the
        // fallback at the end, the same place a caught exception reaches after it is logged.
        if (std::optional<LocalizedStrings> translations = base::TranslationTexts::readTranslations(result))
            co_return std::move(*translations);
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("ServicesTranslationService.translateName failed: ") +
                                  base::AppError::textOf(e) + QLatin1Char('\n');
    }
    // The fallback is made from the trimmed text, the same one that was sent.
    co_return base::TranslationTexts::fallbackTranslations(trimmed);
}

}  // namespace settings
