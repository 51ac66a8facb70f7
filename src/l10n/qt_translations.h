#pragma once

// Qt's own texts (the file dialog, the standard buttons of message boxes and dialogs) in the
// desk's language. Qt has no Bosnian or Serbian catalogue; Croatian is the closest to both (Latin
// script, the same words in these dialogs), so Bosnian and Serbian show it. English needs none.

#include <QtCore/QLocale>
#include <QtCore/QString>

namespace l10n {

class QtTranslations {
public:
    // The language of Qt's catalogue for the desk's `locale`; empty for English.
    static QString catalogueLanguage(const QLocale &locale);

    // Installs the catalogue of `locale` in the application, in place of the one installed
    // before; false when none applies (English) or Qt's catalogues are not installed.
    static bool apply(const QLocale &locale);
};

}  // namespace l10n
