#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace platform {

// Where the signed-in session (it includes the refresh token, a credential) outlives the
// process: the operating system's credential store, or a file only its owner can read. Never
// the settings file, never a log.
//
// A storage owned by a std::shared_ptr keeps itself alive until the operation it runs ends:
// its owner (the authentication client) may be destroyed while a credential-store job is still
// on its way, and the operation resumes later into its own members.
class SessionStorage : public std::enable_shared_from_this<SessionStorage> {
public:
    enum class Kind {
        Auto,      // the credential store when it answers, else the file
        Keychain,  // the credential store only
        File,      // the owner-only file only (tests use this: no credential store is asked)
    };

    virtual ~SessionStorage() = default;

    // The stored session, or nullopt when there is none (or it cannot be read).
    virtual QCoro::Task<std::optional<QByteArray>> load() = 0;
    // Returns false when the session could not be kept (the session then lasts this run only).
    virtual QCoro::Task<bool> save(QByteArray data) = 0;
    virtual QCoro::Task<> clear() = 0;

    // A storage of `kind` for the session `name` (one per backend), the file lying in `folder`.
    static std::shared_ptr<SessionStorage> create(Kind kind, const QString &folder, const QString &name);
    // The desk's choice: the kind given by the environment variable ZENTAVO_SESSION_STORAGE
    // ("auto", "keychain" or "file"; Auto when unset), the file in the user's data folder.
    static std::shared_ptr<SessionStorage> createDefault(const QString &name);
    static Kind kindFromText(const QString &text);
    // False when this build has no credential-store support.
    static bool keychainSupported();
};

// The session in a file that only its owner may read or write, written atomically.
class FileSessionStorage : public SessionStorage {
public:
    explicit FileSessionStorage(QString filePath) : m_path(std::move(filePath)) {}

    QCoro::Task<std::optional<QByteArray>> load() override;
    QCoro::Task<bool> save(QByteArray data) override;
    QCoro::Task<> clear() override;

    const QString &filePath() const { return m_path; }

private:
    QString m_path;
};

}  // namespace platform
