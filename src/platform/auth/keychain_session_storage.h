#pragma once

#include "platform/auth/session_storage.h"

#include <chrono>

namespace platform {

// The session in the operating system's credential store (the Secret Service on Linux, the
// Credential Manager on Windows, the Keychain on macOS), through qtkeychain. A store that does not
// answer within the timeout counts as absent for the rest of the run, so that a desktop without
// a secret service never hangs the sign-in.
class KeychainSessionStorage : public SessionStorage {
public:
    enum class Outcome { Ok, NotFound, Unavailable };
    struct ReadResult {
        Outcome outcome = Outcome::Unavailable;
        QByteArray data;  // the session when the outcome is Ok
    };

    KeychainSessionStorage(QString service, QString key, std::chrono::milliseconds timeout = std::chrono::seconds(3));

    QCoro::Task<std::optional<QByteArray>> load() override;
    QCoro::Task<bool> save(QByteArray data) override;
    QCoro::Task<> clear() override;

    // The same operations telling why they failed (the fallback storage needs to know).
    QCoro::Task<ReadResult> read();
    QCoro::Task<Outcome> write(QByteArray data);
    QCoro::Task<Outcome> remove();

protected:
    enum class Job { Read, Write, Remove };
    // One job of the credential store (qtkeychain, at most the timeout): its outcome, and the
    // data a read found. Tests replace it with a store whose answers they hold back.
    virtual QCoro::Task<ReadResult> runJob(Job job, QByteArray data);

private:
    QString m_service;
    QString m_key;
    std::chrono::milliseconds m_timeout;
    bool m_unavailable = false;
};

// The credential store when it answers; the owner-only file otherwise. A session found in the
// file is moved to the credential store on its next save.
class FallbackSessionStorage : public SessionStorage {
public:
    FallbackSessionStorage(std::shared_ptr<KeychainSessionStorage> keychain, std::shared_ptr<FileSessionStorage> file)
        : m_keychain(std::move(keychain)), m_file(std::move(file)) {}

    QCoro::Task<std::optional<QByteArray>> load() override;
    QCoro::Task<bool> save(QByteArray data) override;
    QCoro::Task<> clear() override;

private:
    std::shared_ptr<KeychainSessionStorage> m_keychain;
    std::shared_ptr<FileSessionStorage> m_file;
};

}  // namespace platform
