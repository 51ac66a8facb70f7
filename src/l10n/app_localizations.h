#pragma once

// The localisation object of the interface language, chosen from the locale the root view
// resolves and handed to screens by their context (core::AppContext::localizations). Screens
// carry their own texts and let the object's language pick among them:
//
//     const auto l10n = ctx.localizations();
//     label->setText(l10n->text(u"Sačuvaj"_s, u"Save"_s));
//     title->setText(l10n->text({.bs = "Cijena", .en = "Price", .sr = "Cena"}));

#include <QtCore/QLocale>
#include <QtCore/QString>

#include <memory>
#include <optional>

namespace l10n {

class AppLocalizations {
public:
    enum class Language { Bs, En, Sr, SrLatn };

    // A text in each language. An empty Serbian text means the Bosnian one; an empty English
    // text means the Bosnian one too (a text given in Bosnian only).
    struct Texts {
        QString bs;
        QString en;
        QString sr;
        QString srLatn;
    };

    virtual ~AppLocalizations() = default;

    virtual Language language() const = 0;
    // "bs", "en", "sr" or "sr_Latn".
    virtual QString localeName() const = 0;
    // The locale for dates and numbers.
    virtual QLocale locale() const = 0;

    bool isEnglish() const { return language() == Language::En; }

    // The English text for the English object, the Bosnian one for every other.
    QString text(const QString &bs, const QString &en) const;
    // The text of this object's language (see Texts).
    QString text(const Texts &texts) const;

protected:
    AppLocalizations() = default;
};

class AppLocalizationsBs : public AppLocalizations {
public:
    Language language() const override { return Language::Bs; }
    QString localeName() const override { return QStringLiteral("bs"); }
    QLocale locale() const override {
        return QLocale(QLocale::Bosnian, QLocale::LatinScript, QLocale::BosniaAndHerzegowina);
    }
};

class AppLocalizationsEn : public AppLocalizations {
public:
    Language language() const override { return Language::En; }
    QString localeName() const override { return QStringLiteral("en"); }
    QLocale locale() const override { return QLocale(QLocale::English); }
};

class AppLocalizationsSr : public AppLocalizations {
public:
    Language language() const override { return Language::Sr; }
    QString localeName() const override { return QStringLiteral("sr"); }
    QLocale locale() const override { return QLocale(QLocale::Serbian); }
};

// Its own class, not a kind of AppLocalizationsSr: screens that have a Serbian text for "sr"
// show the Bosnian one for "sr_Latn" unless they say otherwise.
class AppLocalizationsSrLatn : public AppLocalizations {
public:
    Language language() const override { return Language::SrLatn; }
    QString localeName() const override { return QStringLiteral("sr_Latn"); }
    QLocale locale() const override { return QLocale(QLocale::Serbian, QLocale::LatinScript, QLocale::Serbia); }
};

// The object for a locale: Serbian in Latin script, else by language (Bosnian, English,
// Serbian). Throws AppError for any other language.
std::shared_ptr<const AppLocalizations> lookupAppLocalizations(const QLocale &locale);

// The locale the application shows, from the locales the user prefers (the chosen one, else the
// system's list): the first among Bosnian, English and Serbian (always in Latin script), else
// Bosnian.
QLocale resolveAppLocale(const QList<QLocale> &preferred);
// The same for the chosen locale, or the system's languages when none is chosen.
QLocale resolveAppLocale(const std::optional<QLocale> &chosen);

namespace detail {

// The delegate through which the root view obtains the object for its locale.
class AppLocalizationsDelegate {
public:
    bool isSupported(const QLocale &locale) const;
    std::shared_ptr<const AppLocalizations> load(const QLocale &locale) const;
    bool shouldReload(const AppLocalizationsDelegate &) const { return false; }
};

}  // namespace detail

}  // namespace l10n
