/*
 * Gives each scope one mutex, made at its first use and looked up under m_mutex, which is let go
 * before the wait for the scope, so a busy scope never blocks lookups of others.
 */
#include "cloud/store/scope_locks.h"

namespace cloud {

ScopeLocks::Held::~Held() { release(); }

ScopeLocks::Held &ScopeLocks::Held::operator=(Held &&other) noexcept {
    if (this != &other) {
        // Unlocks what this one held before; overwriting the list would leave those mutexes
        // locked.
        release();
        m_locks = std::exchange(other.m_locks, {});
    }
    return *this;
}

void ScopeLocks::Held::release() {
    for (auto it = m_locks.rbegin(); it != m_locks.rend(); ++it) (*it)->unlock();
    m_locks.clear();
}

ScopeLocks::Held ScopeLocks::take(const QStringList &scopes) {
    Held held;
    for (const QString &scope : scopes) {
        std::shared_ptr<QMutex> lock = lockOf(scope);
        lock->lock();
        held.m_locks.push_back(std::move(lock));
    }
    return held;
}

void ScopeLocks::forget(const QString &scope) {
    QMutexLocker lock(&m_mutex);
    // If someone still held the old mutex, the next take() would make a second one for the same
    // scope.
    m_locks.remove(scope);
}

std::shared_ptr<QMutex> ScopeLocks::lockOf(const QString &scope) {
    QMutexLocker lock(&m_mutex);
    std::shared_ptr<QMutex> &found = m_locks[scope];
    if (!found) found = std::make_shared<QMutex>();
    return found;
}

}  // namespace cloud
