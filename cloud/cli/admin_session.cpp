/*
 * Opens the accounts and the document store for one admin command and hands them out as a single
 * session. open() works in steps that each report on `err` and return null: check the store URL,
 * create the folder, open the accounts, open the documents. A session that is returned therefore
 * has both parts open, which accounts() and store() rely on when they dereference without a check.
 */
#include "cloud/cli/admin_session.h"

#include "cloud/store/pg_connection.h"

#include <QtCore/QDir>
#include <QtCore/QTextStream>

namespace cloud {

QCommandLineOption AdminSession::storeOption() {
    return QCommandLineOption(
        QStringLiteral("store"),
        QStringLiteral("The PostgreSQL database that servers share (postgresql://USER@HOST:PORT/DATABASE) "
                       "instead of the data folder."),
        QStringLiteral("URL"));
}

std::unique_ptr<AdminSession> AdminSession::open(const QString &dataDir, QTextStream &err, const QString &storeUrl) {
    if (!storeUrl.isEmpty()) {
        // The refusal is the text to show. Testing the URL first means a refused one leaves no new
        // folder behind.
        if (const auto refused = PgConnection::refusal(storeUrl)) {
            err << *refused << "\n";
            return nullptr;
        }
    }
    auto session = std::unique_ptr<AdminSession>(new AdminSession);
    session->m_dataDir = dataDir;
    session->m_storeUrl = storeUrl;
    // Needed with a store URL too, because the outbox path lies in this folder. mkpath() also
    // succeeds when the folder exists.
    if (!QDir().mkpath(dataDir)) {
        err << "Cannot create the data folder " << dataDir << "\n";
        return nullptr;
    }
    AccountsOptions options;
    options.folder = QDir(dataDir).filePath(QStringLiteral("auth"));
    options.outboxFolder = QDir(dataDir).filePath(QStringLiteral("outbox"));
    options.storeUrl = storeUrl;
    session->m_accounts = std::make_unique<Accounts>(options);
    QString error;
    bool inUse = false;
    if (!session->m_accounts->open(&error, &inUse)) {
        if (inUse)
            err << "The data folder " << dataDir
                << " is in use by a running zentavo-cloud server (or a desk that runs the backend "
                   "inside itself). Stop it first, then run this command again.\n";
        else err << "Cannot open the accounts in " << dataDir << ": " << error << "\n";
        return nullptr;
    }
    session->m_store = std::make_unique<DocumentStore>(dataDir, storeUrl);
    // On failure the session goes out of scope, which destroys the accounts opened above as well.
    if (!session->m_store->open(&error)) {
        err << error << "\n";
        return nullptr;
    }
    return session;
}

QString AdminSession::describe(const AuthError &e, const QString &email) {
    // Only the first word is the code: "WEAK_PASSWORD : text" gives "WEAK_PASSWORD", and a message
    // without a space is taken whole. An unknown code falls through to the last line, which shows
    // the full message.
    const QString code = e.message().section(QLatin1Char(' '), 0, 0);
    if (code == QLatin1String("EMAIL_EXISTS")) return QStringLiteral("An account for %1 exists already.").arg(email);
    if (code == QLatin1String("INVALID_EMAIL") || code == QLatin1String("MISSING_EMAIL"))
        return QStringLiteral("Not a valid e-mail address: \"%1\".").arg(email);
    if (code == QLatin1String("WEAK_PASSWORD")) return QStringLiteral("The password must have at least 6 characters.");
    if (code == QLatin1String("MISSING_PASSWORD")) return QStringLiteral("The password is empty.");
    if (code == QLatin1String("EMAIL_NOT_FOUND")) return QStringLiteral("No account has the address %1.").arg(email);
    return QStringLiteral("The accounts could not be changed (%1).").arg(e.message());
}

}  // namespace cloud
