#include "features/settings/services/services_translation_service.h"

#include "core/firebase/callable_fallback.h"
#include "shared/base/app_error.h"
#include "shared/base/business_path.h"
#include "shared/base/serbian_script.h"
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
    const QVariantMap args{{QStringLiteral("cityCollection"), QStringLiteral("business_") + business.citySlug()},
                           {QStringLiteral("businessId"), business.businessId()},
                           {QStringLiteral("text"), trimmed}};
    const QString name = QStringLiteral("translateBusinessServiceText");
    try {
        const QVariantMap result = co_await m_call(name, args);
        const QVariant translations = result.value(QStringLiteral("translations"));
        if (const auto map = base::asMap(translations)) co_return normalizeMap(*map);
    } catch (const std::exception &e) {
        qDebug().noquote() << "ServicesTranslationService.translateName failed: " +
                                  base::AppError::textOf(e) + QLatin1Char('\n');
    }
    co_return fallbackTranslations(trimmed);
}

LocalizedStrings ServicesTranslationService::fallbackTranslations(const QString &text) {
    LocalizedStrings out;
    for (const char *tag : {"bs", "hr", "sr-Latn", "en", "de", "ru", "hu"}) out.insert(QString::fromLatin1(tag), text);
    out.insert(QStringLiteral("sr-Cyrl"), base::serbianLatinToCyrillic(text));
    return out;
}

LocalizedStrings ServicesTranslationService::normalizeMap(const QVariantMap &map) {
    LocalizedStrings out;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const QString key = it.key().trimmed();
        const QString value = base::textForm(it.value()).trimmed();
        if (!key.isEmpty() && !value.isEmpty()) out.insert(key, value);
    }
    return out;
}

}  // namespace settings
