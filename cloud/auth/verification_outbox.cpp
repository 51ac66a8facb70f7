/*
 * Stores a verification message as an .eml file in a folder; nothing here sends it. An empty
 * result means failure, with the reason left by PrivateFiles in error.
 */
#include "cloud/auth/verification_outbox.h"

#include "cloud/auth/private_files.h"
#include "cloud/auth/random_token.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>

namespace cloud {

QString VerificationOutbox::write(const QString &email, const QString &link, QString *error) const {
    if (!PrivateFiles::ensureFolder(m_folder, error)) return {};
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The UTC time makes names sort by age, and four random bytes separate messages of the same
    // millisecond.
    const QString name = QStringLiteral("verify-email-%1-%2.eml")
                             .arg(now.toString(QStringLiteral("yyyyMMdd-HHmmss-zzz")),
                                  RandomToken::urlSafe(4).replace(QLatin1Char('-'), QLatin1Char('x')));
    const QString path = QDir(m_folder).filePath(name);
    // One arg call fills all three places, so a percent escape inside the link is not taken for a
    // place marker.
    const QString text = QStringLiteral(
                             "Date: %1\r\nTo: %2\r\nSubject: Verifikuj email / Verify your email\r\n"
                             "Content-Type: text/plain; charset=utf-8\r\n\r\n"
                             "Otvori ovaj link da verifikuješ svoju email adresu:\r\n"
                             "Open this link to verify your email address:\r\n\r\n%3\r\n\r\n"
                             "Ako nisi ti tražio/la ovu poruku, zanemari je.\r\n"
                             "If you did not ask for this message, ignore it.\r\n")
                             .arg(now.toString(Qt::RFC2822Date), email, link);
    // With replace false, a name clash fails instead of overwriting an earlier message.
    if (!PrivateFiles::writeNew(path, text.toUtf8(), false, error)) return {};
    return path;
}

}  // namespace cloud
