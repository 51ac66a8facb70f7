#pragma once

#include "cloud/auth/accounts.h"
#include "cloud/store/document_store.h"

#include <QtCore/QCommandLineOption>
#include <QtCore/QString>

#include <memory>

class QTextStream;

namespace cloud {

// The data folder (accounts and documents) as an admin command uses it, without a server. Opening fails (with a clear
// message on `err`) when a running server or desk holds the folder.
class AdminSession {
public:
    // The folder from "--data", else the default one; with `storeUrl` the PostgreSQL database
    // that servers share instead (the folder then only keeps this command's outbox). A shared
    // database may be changed while its servers run: they follow at once.
    static std::unique_ptr<AdminSession> open(const QString &dataDir, QTextStream &err, const QString &storeUrl = {});
    // "--store URL", which every admin command takes.
    static QCommandLineOption storeOption();

    const QString &dataDir() const { return m_dataDir; }
    const QString &storeUrl() const { return m_storeUrl; }
    Accounts &accounts() { return *m_accounts; }
    DocumentStore &store() { return *m_store; }

    // The text a person reads for a refused account operation.
    static QString describe(const AuthError &e, const QString &email);

private:
    QString m_dataDir;
    QString m_storeUrl;
    std::unique_ptr<Accounts> m_accounts;
    std::unique_ptr<DocumentStore> m_store;
};

}  // namespace cloud
