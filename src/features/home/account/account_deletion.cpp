/*
 * Guards, performs and explains the deletion of an account, and prepares the support e-mail. The
 * gate is plain state without a timer: its user must call tick once a second and set both flags.
 * deleteAccount lets its exceptions through, and the caller passes the caught one to failureText.
 */
#include "features/home/account/account_deletion.h"

#include "core/auth/owner_doc.h"
#include "l10n/app_localizations.h"
#include "platform/auth/auth_client.h"
#include "platform/auth/auth_exception.h"
#include "platform/desktop/settings_store.h"
#include "platform/docs/firestore.h"
#include "platform/docs/model/docs_error.h"

namespace home {

// From 10, the first nine calls return false and leave 1; the tenth sets 0 and returns true.
// Further calls stay at 0 and return true, so the count never turns negative.
bool DeleteAccountGate::tick() {
    if (m_secondsLeft > 1) {
        --m_secondsLeft;
        return false;
    }
    m_secondsLeft = 0;
    return true;
}

QString DeleteAccountGate::buttonLabel(const l10n::AppLocalizations &l10n) const {
    // Busy is tested first, so the progress text wins over any remaining count.
    if (m_busy) return l10n.text(QStringLiteral("Brisanje u toku..."), QStringLiteral("Deleting..."));
    const QString label =
        l10n.text(QStringLiteral("Trajno obriši nalog"), QStringLiteral("Permanently delete account"));
    return m_secondsLeft >= 1 ? label + QStringLiteral(" (") + QString::number(m_secondsLeft) + QLatin1Char(')')
                              : label;
}

QString AccountDeletion::supportEmail(const platform::SettingsStore &settings) {
    return settings.getString(kSupportEmailSetting).value_or(kDefaultSupportEmail).trimmed();
}

QCoro::Task<> AccountDeletion::deleteAccount(docs::Firestore &firestore, platform::AuthClient &auth, QString email) {
    const docs::DocumentReference record = firestore.doc(core::OwnerDoc::pathForEmail(email));
    // Only a record that can be read is known to go with the account.
    const docs::DocumentSnapshot snap = co_await record.get(docs::Source::Server);
    // Only the success of the read matters. Whether the record exists is not looked at, so a
    // missing one does not stop the deletion.
    Q_UNUSED(snap);
    co_await auth.deleteUser();
}

QString AccountDeletion::failureText(const std::exception &e, const l10n::AppLocalizations &l10n) {
    const QString other = l10n.text(QStringLiteral("Došlo je do greške prilikom brisanja naloga."),
                                    QStringLiteral("An error occurred while deleting the account."));
    // The exception's dynamic type picks the wording: sign-in failures first, then store failures,
    // then the general text.
    if (const auto *auth = dynamic_cast<const platform::AuthException *>(&e)) {
        if (auth->code() == QLatin1String("requires-recent-login"))
            return l10n.text(
                QStringLiteral("Zbog sigurnosti potrebno je da se ponovo prijaviš prije brisanja naloga."),
                QStringLiteral("For security reasons, please sign in again before deleting your account."));
        if (auth->code() == QLatin1String("user-not-found"))
            return l10n.text(QStringLiteral("Nema prijavljenog korisnika."), QStringLiteral("No user is signed in."));
        return other;
    }
    if (const auto *data = dynamic_cast<const docs::DocsError *>(&e)) {
        // Falls back to the code so that the text does not end in a bare colon.
        const QString detail = data->message().isEmpty() ? data->code() : data->message();
        return l10n.text(QStringLiteral("Greška pri brisanju podataka"), QStringLiteral("Error deleting data")) +
               QStringLiteral(": ") + detail;
    }
    return other;
}

QUrl AccountDeletion::supportMail(const QString &supportAddress, const QString &userEmail) {
    const QString subject = QStringLiteral("Zahtjev za brisanje biznisa");
    const QString body =
        QStringLiteral("Pozdrav,\n\nŽelim obrisati svoj biznis iz Zentavo sistema.\n\nEmail vlasnika: ") + userEmail +
        QStringLiteral("\n\nMolim vas da obradite zahtjev.\n");
    // As a URI component: everything but letters, digits and "-_.!~*'()" is encoded.
    const QByteArray keep("!~*'()");
    // Each part is encoded before joining, so an "&" in the user's e-mail cannot start a new
    // field, and line breaks travel as %0A. The support address goes in as given.
    const QString text = QStringLiteral("mailto:") + supportAddress + QStringLiteral("?subject=") +
                         QString::fromLatin1(QUrl::toPercentEncoding(subject, keep)) + QStringLiteral("&body=") +
                         QString::fromLatin1(QUrl::toPercentEncoding(body, keep));
    // Strict parsing yields an invalid URL for malformed text, where the tolerant mode would try
    // to repair it.
    return QUrl(text, QUrl::StrictMode);
}

}  // namespace home
