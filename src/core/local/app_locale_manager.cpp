/*
 * Keeps the chosen interface language as a tag together with the QLocale derived from it. load()
 * and setLocaleTag() both go through applyTag(), so the two fields change together before
 * listeners hear of it. An unrecognised tag is kept as text but yields no locale.
 */
#include "core/local/app_locale_manager.h"

#include "l10n/app_localizations.h"
#include "platform/desktop/settings_store.h"

namespace core {

QString AppLocaleManager::settingsKey() { return QStringLiteral("app_locale_tag"); }

AppLocaleManager::AppLocaleManager(QObject *parent) : ChangeNotifier(parent) {}

std::optional<QLocale> AppLocaleManager::localeForTag(const std::optional<QString> &tag) {
    if (!tag) return std::nullopt;
    if (*tag == QLatin1String("bs"))
        return QLocale(QLocale::Bosnian, QLocale::LatinScript, QLocale::BosniaAndHerzegowina);
    if (*tag == QLatin1String("en")) return QLocale(QLocale::English);
    // The script is named because Qt resolves plain Serbian to Cyrillic.
    if (*tag == QLatin1String("sr-Latn")) return QLocale(QLocale::Serbian, QLocale::LatinScript, QLocale::Serbia);
    return std::nullopt;
}

void AppLocaleManager::applyTag(const std::optional<QString> &tag, bool notify) {
    m_localeTag = tag;
    m_locale = localeForTag(tag);
    if (notify) notifyListeners();
}

void AppLocaleManager::load() {
    // The silent apply is followed by an explicit notification, so listeners hear exactly once,
    // even when the stored tag equals the current one.
    applyTag(platform::SettingsStore::instance().getString(settingsKey()), false);
    notifyListeners();
}

void AppLocaleManager::setLocaleTag(const std::optional<QString> &tag) {
    auto &store = platform::SettingsStore::instance();
    // The store is changed first: if that throws, the fields still hold the previous choice and
    // nobody is notified.
    if (tag && !tag->isEmpty()) store.setString(settingsKey(), *tag);
    else store.remove(settingsKey());
    applyTag(tag, true);
}

QString AppLocaleManager::labelForTag(const l10n::AppLocalizations *l10n, const std::optional<QString> &tag) {
    const bool english = l10n && l10n->isEnglish();
    // None, an empty tag and an unknown one all end at the last label, just as none of them has a
    // locale. A null l10n gives the Bosnian wording.
    const QString t = tag.value_or(QString());
    if (t == QLatin1String("bs")) return english ? QStringLiteral("Bosnian") : QStringLiteral("Bosanski");
    if (t == QLatin1String("en")) return QStringLiteral("English");
    if (t == QLatin1String("sr-Latn")) {
        return english ? QStringLiteral("Serbian (Latin)") : QStringLiteral("Srpski (latinica)");
    }
    return english ? QStringLiteral("System default") : QStringLiteral("Sistemski");
}

}  // namespace core
