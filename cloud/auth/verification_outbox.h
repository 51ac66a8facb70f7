#pragma once

#include <QtCore/QString>

namespace cloud {

// The backend sends no mail: each verification message is written as one file in the data
// folder's "outbox" (owner-only), carrying the link. The log names only the file, because the
// link is a credential for the address.
class VerificationOutbox {
public:
    explicit VerificationOutbox(QString folder) : m_folder(std::move(folder)) {}

    // Writes the message; returns the file's path, or an empty text with `error` set.
    QString write(const QString &email, const QString &link, QString *error = nullptr) const;
    const QString &folder() const { return m_folder; }

private:
    QString m_folder;
};

}  // namespace cloud
