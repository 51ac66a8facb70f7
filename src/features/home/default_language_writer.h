#pragma once

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace docs {
class Firestore;
}
namespace platform {
class AuthClient;
}

namespace home {

// Writes the language chosen on this computer into the signed-in person's owner record
// ("defaultLanguage" and "updatedAt", merged), so that it follows the person to other devices.
// One per run, held by the context: a choice of language makes every page anew, the home page
// that opened the language sheet included, and the write outlives it.
class DefaultLanguageWriter {
public:
    DefaultLanguageWriter(docs::Firestore &firestore, platform::AuthClient &auth);

    // After the language sheet has closed: nothing when the tag did not change; else writes the
    // new tag, or for none (the system's language) `systemTag` ("bs" when that is empty too).
    // Started, not awaited.
    void languageChanged(const std::optional<QString> &before, const std::optional<QString> &after,
                         const QString &systemTag);

    // The merge itself; every failure (no signed-in e-mail, a refused write) is swallowed.
    QCoro::Task<> saveDefaultLanguageToOwnerDoc(QString tag);

    // The value that would be written (none: nothing is written).
    static std::optional<QString> valueToStore(const std::optional<QString> &before,
                                               const std::optional<QString> &after, const QString &systemTag);

private:
    docs::Firestore &m_firestore;
    platform::AuthClient &m_auth;
};

}  // namespace home
