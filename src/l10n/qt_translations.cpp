/*
 * Swaps the application's Qt translator: the one held in a static pointer is removed first, then
 * the locale's language picks a catalogue to load, and an unmapped language or a failed load
 * leaves none installed.
 */
#include "l10n/qt_translations.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QLibraryInfo>
#include <QtCore/QPointer>
#include <QtCore/QTranslator>

namespace l10n {

QString QtTranslations::catalogueLanguage(const QLocale &locale) {
    switch (locale.language()) {
    case QLocale::Bosnian:
    case QLocale::Serbian:
    case QLocale::Croatian: return QStringLiteral("hr");
    default: return {};
    }
}

bool QtTranslations::apply(const QLocale &locale) {
    // Turns null when the application, the translator's parent, destroys it, so a later call does
    // not delete it again.
    static QPointer<QTranslator> installed;
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed.data();
    }
    const QString language = catalogueLanguage(locale);
    if (language.isEmpty() || !QCoreApplication::instance()) return false;
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qtbase_") + language, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
    return true;
}

}  // namespace l10n
