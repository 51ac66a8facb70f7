#include "features/settings/services/services_translation_service.h"

#include "core/firebase/callable_fallback.h"
#include "platform/tasks/task_failures.h"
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

// A caller that throws before it gives a task fails as one whose task fails.
QCoro::Task<QVariantMap> callThrough(ServicesTranslationService::Caller call, QString name, QVariantMap args) {
    auto calling = call(std::move(name), std::move(args));
    co_return co_await std::move(calling);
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
    auto calling = callThrough(m_call, name, args);
    const platform::Outcome<QVariantMap> called = co_await platform::outcomeOf(std::move(calling));
    if (called.failure) {
        qDebug().noquote() << QStringLiteral("ServicesTranslationService.translateName failed: ") + *called.failure +
                                  QLatin1Char('\n');
    } else if (std::optional<LocalizedStrings> translations = base::TranslationTexts::readTranslations(*called.value)) {
        co_return std::move(*translations);
    }
    co_return base::TranslationTexts::fallbackTranslations(trimmed);
}

}  // namespace settings
