#pragma once

// The interface language chosen on this computer ("app_locale_tag"): "bs", "en", "sr-Latn", or
// none for the system's language.

#include "platform/ui/change_notifier.h"

#include <QtCore/QLocale>

#include <optional>

namespace l10n {
class AppLocalizations;
}  // namespace l10n

namespace core {

class AppLocaleManager : public platform::ChangeNotifier {
    Q_OBJECT
public:
    explicit AppLocaleManager(QObject *parent = nullptr);

    // The tag as stored (none when never chosen).
    const std::optional<QString> &localeTag() const { return m_localeTag; }
    // The locale of the tag; none means "follow the system".
    const std::optional<QLocale> &locale() const { return m_locale; }

    void load();
    // A non-empty tag is stored; none or "" removes the stored choice.
    void setLocaleTag(const std::optional<QString> &tag);

    // The label of a tag in the interface's language (English for the English localisation,
    // Bosnian for every other).
    static QString labelForTag(const l10n::AppLocalizations *l10n, const std::optional<QString> &tag);

    // The locale of a tag: only "bs", "en" and "sr-Latn" (exactly) have one.
    static std::optional<QLocale> localeForTag(const std::optional<QString> &tag);

    static QString settingsKey();

private:
    void applyTag(const std::optional<QString> &tag, bool notify);

    std::optional<QString> m_localeTag;
    std::optional<QLocale> m_locale;
};

}  // namespace core
