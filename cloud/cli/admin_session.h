#pragma once

#include "cloud/auth/accounts.h"
#include "cloud/store/document_store.h"

#include <QtCore/QString>

#include <memory>

class QTextStream;

namespace cloud {

// The data folder (accounts and documents) as an admin command uses it, without a server. Opening fails (with a clear
// message on `err`) when a running server or desk holds the folder.
class AdminSession {
public:
    // The folder from "--data", else the default one.
    static std::unique_ptr<AdminSession> open(const QString &dataDir, QTextStream &err);

    const QString &dataDir() const { return m_dataDir; }
    Accounts &accounts() { return *m_accounts; }
    DocumentStore &store() { return *m_store; }

    // The text a person reads for a refused account operation.
    static QString describe(const AuthError &e, const QString &email);

private:
    QString m_dataDir;
    std::unique_ptr<Accounts> m_accounts;
    std::unique_ptr<DocumentStore> m_store;
};

}  // namespace cloud
