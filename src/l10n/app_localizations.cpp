/*
 * Picks the interface language and the text shown in it. resolveAppLocale reduces the user's
 * preferences to a supported locale, lookupAppLocalizations turns that locale into a language
 * object, and the object's text methods choose among the texts a screen supplies, with Bosnian as
 * the fallback.
 */
#include "l10n/app_localizations.h"

#include "shared/base/app_error.h"

#include <QtCore/QStringList>

namespace l10n {

QString AppLocalizations::text(const QString &bs, const QString &en) const {
    // With "Cijena" and "Price" English shows "Price" and both Serbian objects show "Cijena"; an
    // empty English text also gives "Cijena".
    return isEnglish() && !en.isEmpty() ? en : bs;
}

QString AppLocalizations::text(const Texts &texts) const {
    switch (language()) {
    case Language::En: return texts.en.isEmpty() ? texts.bs : texts.en;
    case Language::Sr: return texts.sr.isEmpty() ? texts.bs : texts.sr;
    // Does not try the "sr" text: with only bs "Cijena" and sr "Cena" given, this shows "Cijena".
    case Language::SrLatn: return texts.srLatn.isEmpty() ? texts.bs : texts.srLatn;
    case Language::Bs: break;
    }
    return texts.bs;
}

std::shared_ptr<const AppLocalizations> lookupAppLocalizations(const QLocale &locale) {
    // Tested before the switch, which looks at the language alone and would give Latin-script
    // Serbian the plain "sr" object.
    if (locale.language() == QLocale::Serbian && locale.script() == QLocale::LatinScript) {
        return std::make_shared<AppLocalizationsSrLatn>();
    }
    switch (locale.language()) {
    case QLocale::Bosnian: return std::make_shared<AppLocalizationsBs>();
    case QLocale::English: return std::make_shared<AppLocalizationsEn>();
    case QLocale::Serbian: return std::make_shared<AppLocalizationsSr>();
    default: break;
    }
    throw base::AppError::plain(
        QStringLiteral("AppLocalizations.delegate failed to load unsupported locale \"%1\". This is likely an "
                       "issue with the localizations generation tool. Please file an issue with a reproducible "
                       "sample app and the localizations configuration that was used.")
            .arg(locale.name()));
}

QLocale resolveAppLocale(const QList<QLocale> &preferred) {
    // The user's order decides: German, Serbian, English gives Serbian. Region and script of the
    // match are replaced, so Cyrillic Serbian comes out as Latin.
    for (const QLocale &l : preferred) {
        switch (l.language()) {
        case QLocale::Bosnian: return QLocale(QLocale::Bosnian, QLocale::LatinScript, QLocale::BosniaAndHerzegowina);
        case QLocale::English: return QLocale(QLocale::English);
        case QLocale::Serbian: return QLocale(QLocale::Serbian, QLocale::LatinScript, QLocale::Serbia);
        default: break;
        }
    }
    // Also the answer for an empty list.
    return QLocale(QLocale::Bosnian, QLocale::LatinScript, QLocale::BosniaAndHerzegowina);
}

QLocale resolveAppLocale(const std::optional<QLocale> &chosen) {
    // A chosen locale stands alone: if it is German, the result is Bosnian and the system's
    // languages are not consulted.
    if (chosen) return resolveAppLocale(QList<QLocale>{*chosen});
    QList<QLocale> system;
    for (const QString &name : QLocale::system().uiLanguages()) system.append(QLocale(name));
    return resolveAppLocale(system);
}

namespace detail {

bool AppLocalizationsDelegate::isSupported(const QLocale &locale) const {
    const auto lang = locale.language();
    // Has to list the same languages as lookupAppLocalizations, or load would throw for a locale
    // reported as supported.
    return lang == QLocale::Bosnian || lang == QLocale::English || lang == QLocale::Serbian;
}

std::shared_ptr<const AppLocalizations> AppLocalizationsDelegate::load(const QLocale &locale) const {
    return lookupAppLocalizations(locale);
}

}  // namespace detail

}  // namespace l10n
