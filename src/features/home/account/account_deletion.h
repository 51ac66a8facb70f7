#pragma once

// Deleting the signed-in user's own account: a guard of ten seconds and a check box, the
// deletion itself and how its failures are told, and the prepared e-mail to the support address
// that asks for the deletion of a business.

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <QCoro/QCoroTask>

#include <exception>

namespace docs {
class Firestore;
}
namespace l10n {
class AppLocalizations;
}
namespace platform {
class AuthClient;
class SettingsStore;
}  // namespace platform

namespace home {

// The delete button's guard: ticked once a second from ten down to zero, then ready.
class DeleteAccountGate {
public:
    static constexpr int kSeconds = 10;

    int secondsLeft() const { return m_secondsLeft; }
    bool confirmed() const { return m_confirmed; }
    bool busy() const { return m_busy; }
    void setConfirmed(bool on) { m_confirmed = on; }
    void setBusy(bool on) { m_busy = on; }
    // One second passed; true when the countdown has ended with it.
    bool tick();
    bool canDelete() const { return m_confirmed && m_secondsLeft == 0 && !m_busy; }
    // "Trajno obriši nalog (7)" while counting, "Brisanje u toku..." while deleting.
    QString buttonLabel(const l10n::AppLocalizations &l10n) const;

private:
    int m_secondsLeft = kSeconds;
    bool m_confirmed = false;
    bool m_busy = false;
};

class AccountDeletion {
public:
    // The setting that holds the address to write to about deleting a business.
    static inline const QString kSupportEmailSetting = QStringLiteral("support/email");
    static inline const QString kDefaultSupportEmail = QStringLiteral("podrska@zentavo.app");
    static QString supportEmail(const platform::SettingsStore &settings);

    // Reads the record "owners/<email>" (a failed read stops before anything is deleted), then
    // deletes the account, which takes that record along on the backend: a refused deletion
    // (a sign-in that is not recent) leaves both.
    static QCoro::Task<> deleteAccount(docs::Firestore &firestore, platform::AuthClient &auth, QString email);
    // What the user is told of a failure of deleteAccount.
    static QString failureText(const std::exception &e, const l10n::AppLocalizations &l10n);

    // "mailto:<support>?subject=…&body=…", both percent-encoded; `userEmail` as the account
    // holds it.
    static QUrl supportMail(const QString &supportAddress, const QString &userEmail);
};

}  // namespace home
