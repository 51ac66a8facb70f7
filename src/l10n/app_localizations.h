#pragma once

// The localisation object: one per view tree, chosen from the locale the root view resolves.
// Screens carry their own texts and let the object's language pick among them:
//
//     const auto l10n = l10n::AppLocalizations::of(this);
//     label->setText(l10n->text(u"Sačuvaj"_s, u"Save"_s));
//     title->setText(l10n->text({.bs = "Cijena", .en = "Price", .sr = "Cena"}));

#include <QtCore/QLocale>
#include <QtCore/QObject>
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

    // The object of the nearest localisation scope at or above `context` (its QObject parents);
    // for an object outside every scope (a view still being built, without a parent yet) the
    // scope installed last. Null only when no scope exists.
    static std::shared_ptr<const AppLocalizations> of(const QObject *context);

protected:
    AppLocalizations() = default;
};

class AppLocalizationsBs : public AppLocalizations {
public:
    Language language() const override { return Language::Bs; }
    QString localeName() const override { return QStringLiteral("bs"); }
    QLocale locale() const override { return QLocale(QLocale::Bosnian, QLocale::LatinScript, QLocale::BosniaAndHerzegowina); }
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

// Holds the localisation object of a view tree: a child of the tree's root object. Replacing the
// object (a new locale) takes effect for every later AppLocalizations::of below the root.
class AppLocalizationsScope : public QObject {
    Q_OBJECT
public:
    // Installs (or replaces) the scope of `root` with the object for `locale`.
    static AppLocalizationsScope *install(QObject *root, const QLocale &locale);

    explicit AppLocalizationsScope(QObject *root);
    std::shared_ptr<const AppLocalizations> localizations() const { return m_localizations; }
    void setLocale(const QLocale &locale);

private:
    std::shared_ptr<const AppLocalizations> m_localizations;
};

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
