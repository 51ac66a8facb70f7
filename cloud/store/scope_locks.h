#pragma once

#include <QtCore/QHash>
#include <QtCore/QMutex>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>
#include <utility>
#include <vector>

namespace cloud {

// One server's order of commits per commit scope (see CommitScope): a commit takes the scopes it
// writes, so that one scope's commits run one at a time while other scopes' commits run beside
// them. Always taken in name order, so two commits never wait for each other in a circle.
class ScopeLocks {
public:
    // What one commit holds; given back, in reverse order, when it ends.
    class Held {
    public:
        Held() = default;
        ~Held();
        Held(Held &&other) noexcept : m_locks(std::exchange(other.m_locks, {})) {}
        Held &operator=(Held &&other) noexcept;
        Held(const Held &) = delete;
        Held &operator=(const Held &) = delete;

    private:
        friend class ScopeLocks;
        void release();
        std::vector<std::shared_ptr<QMutex>> m_locks;
    };

    // `scopes` sorted, each once (CommitScope::ofAll).
    Held take(const QStringList &scopes);
    // Drops the lock of a scope nobody holds or waits for (a business let go, with every
    // commit kept out).
    void forget(const QString &scope);

private:
    std::shared_ptr<QMutex> lockOf(const QString &scope);

    QMutex m_mutex;
    QHash<QString, std::shared_ptr<QMutex>> m_locks;
};

}  // namespace cloud
