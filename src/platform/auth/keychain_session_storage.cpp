/*
 * Runs the session's load, save and clear as credential-store jobs, and pairs that store with a
 * file for when it does not work. In the first class load(), save() and clear() go through read(),
 * write() and remove(), which go through runJob(), where the job is started and its error becomes
 * an Outcome. The three middle operations share m_unavailable: once set, it stays set and they
 * return without starting a job. The fallback class calls them directly and turns to the file
 * according to the outcome.
 */
#include "platform/auth/keychain_session_storage.h"

#ifdef ZD_HAVE_KEYCHAIN
#include <qt6keychain/keychain.h>
#endif

#include <QtCore/QPointer>

#include <qcoro/qcorosignal.h>

namespace platform {

KeychainSessionStorage::KeychainSessionStorage(QString service, QString key, std::chrono::milliseconds timeout)
    : m_service(std::move(service)), m_key(std::move(key)), m_timeout(timeout) {}

#ifdef ZD_HAVE_KEYCHAIN
namespace {

// The kind is the number of a Job value, as that enum is protected and cannot be named here: 0
// reads, 1 writes, anything else deletes. The order of the enum and these branches must stay in
// step.
QKeychain::Job *newJob(int kind, const QString &service, const QString &key, const QByteArray &data) {
    QKeychain::Job *job = nullptr;
    if (kind == 0) {
        job = new QKeychain::ReadPasswordJob(service);
    } else if (kind == 1) {
        auto *write = new QKeychain::WritePasswordJob(service);
        write->setBinaryData(data);
        job = write;
    } else {
        job = new QKeychain::DeletePasswordJob(service);
    }
    job->setKey(key);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);  // never the plain settings file
    return job;
}

}  // namespace
#endif

// A job that does not finish in time is left to finish on its own (it deletes itself) and its
// answer is ignored. Only locals are used after the wait.
QCoro::Task<KeychainSessionStorage::ReadResult> KeychainSessionStorage::runJob(Job kind, QByteArray data) {
#ifdef ZD_HAVE_KEYCHAIN
    const std::chrono::milliseconds timeout = m_timeout;
    // The job deletes itself once finished, so it is held through a QPointer, which turns null
    // instead of dangling.
    QPointer<QKeychain::Job> guard(newJob(static_cast<int>(kind), m_service, m_key, data));
    guard->start();
    const auto finished = co_await qCoro(guard.data(), &QKeychain::Job::finished, timeout);
    // An empty result means the timeout passed before finished() came.
    if (!finished || !guard) co_return ReadResult{Outcome::Unavailable, {}};
    const QKeychain::Error error = guard->error();
    // A missing entry is a normal answer from a working store, so it is kept apart from the errors
    // below, which make the callers give up on the store.
    if (error == QKeychain::EntryNotFound) co_return ReadResult{Outcome::NotFound, {}};
    if (error != QKeychain::NoError) co_return ReadResult{Outcome::Unavailable, {}};
    QByteArray found;
    // Only a read job carries data back; for a write or a delete the cast gives null and the data
    // stays empty.
    if (auto *read = qobject_cast<QKeychain::ReadPasswordJob *>(guard.data())) found = read->binaryData();
    co_return ReadResult{Outcome::Ok, found};
#else
    Q_UNUSED(kind)
    Q_UNUSED(data)
    co_return ReadResult{Outcome::Unavailable, {}};
#endif
}

QCoro::Task<KeychainSessionStorage::ReadResult> KeychainSessionStorage::read() {
    // The hold is needed because m_unavailable may be written after the wait. For an object that
    // no shared_ptr owns, lock() gives null, where shared_from_this() would throw.
    const auto keepAlive = weak_from_this().lock();
    if (m_unavailable) co_return ReadResult{Outcome::Unavailable, {}};
    const QByteArray nothing;
    ReadResult result = co_await runJob(Job::Read, nothing);
    // This covers a reported error as well as a timeout. With the default of 3 seconds, a silent
    // store costs one such wait here, and later calls return at once.
    if (result.outcome == Outcome::Unavailable) m_unavailable = true;
    co_return result;
}

QCoro::Task<KeychainSessionStorage::Outcome> KeychainSessionStorage::write(QByteArray data) {
    const auto keepAlive = weak_from_this().lock();
    if (m_unavailable) co_return Outcome::Unavailable;
    const ReadResult result = co_await runJob(Job::Write, std::move(data));
    // A store that cannot keep the session is not asked again in this run.
    if (result.outcome != Outcome::Ok) m_unavailable = true;
    // Callers see just two results from a write: anything but Ok, NotFound included, is told as
    // Unavailable.
    co_return result.outcome == Outcome::Ok ? Outcome::Ok : Outcome::Unavailable;
}

QCoro::Task<KeychainSessionStorage::Outcome> KeychainSessionStorage::remove() {
    const auto keepAlive = weak_from_this().lock();
    if (m_unavailable) co_return Outcome::Unavailable;
    const QByteArray nothing;
    const ReadResult result = co_await runJob(Job::Remove, nothing);
    // NotFound does not set the flag: there was nothing to delete, but the store did answer.
    if (result.outcome == Outcome::Unavailable) m_unavailable = true;
    co_return result.outcome;
}

QCoro::Task<std::optional<QByteArray>> KeychainSessionStorage::load() {
    const auto keepAlive = weak_from_this().lock();
    // (Results of co_await are kept in variables: GCC 12 mishandles them inside conditions.)
    const ReadResult result = co_await read();
    // An empty entry counts as no session, as an empty file does in the file storage.
    if (result.outcome != Outcome::Ok || result.data.isEmpty()) co_return std::nullopt;
    co_return std::optional<QByteArray>(result.data);
}

QCoro::Task<bool> KeychainSessionStorage::save(QByteArray data) {
    const auto keepAlive = weak_from_this().lock();
    const Outcome outcome = co_await write(std::move(data));
    co_return outcome == Outcome::Ok;
}

QCoro::Task<> KeychainSessionStorage::clear() {
    const auto keepAlive = weak_from_this().lock();
    co_await remove();
}

// Both storages are held in locals across every wait, so the fallback may be destroyed by its
// owner in the meantime.
QCoro::Task<std::optional<QByteArray>> FallbackSessionStorage::load() {
    const auto keepAlive = weak_from_this().lock();
    const std::shared_ptr<KeychainSessionStorage> keychain = m_keychain;
    const std::shared_ptr<FileSessionStorage> file = m_file;
    const KeychainSessionStorage::ReadResult result = co_await keychain->read();
    // A missing or empty entry leads to the file just as an unavailable store does, since an
    // earlier save may have ended up there.
    if (result.outcome == KeychainSessionStorage::Outcome::Ok && !result.data.isEmpty()) {
        co_return std::optional<QByteArray>(result.data);
    }
    const std::optional<QByteArray> fromFile = co_await file->load();
    co_return fromFile;
}

QCoro::Task<bool> FallbackSessionStorage::save(QByteArray data) {
    const auto keepAlive = weak_from_this().lock();
    const std::shared_ptr<KeychainSessionStorage> keychain = m_keychain;
    const std::shared_ptr<FileSessionStorage> file = m_file;
    // The data is passed as a copy, because the file still needs it if this write fails.
    const auto outcome = co_await keychain->write(data);
    if (outcome == KeychainSessionStorage::Outcome::Ok) {
        // The file is removed only after the store has accepted the session, so a failed write
        // does not cost the copy in the file.
        co_await file->clear();
        co_return true;
    }
    const bool kept = co_await file->save(std::move(data));
    co_return kept;
}

QCoro::Task<> FallbackSessionStorage::clear() {
    const auto keepAlive = weak_from_this().lock();
    const std::shared_ptr<KeychainSessionStorage> keychain = m_keychain;
    const std::shared_ptr<FileSessionStorage> file = m_file;
    // Both places are asked, as the session may lie in either one, depending on how earlier saves
    // went.
    co_await keychain->remove();
    co_await file->clear();
}

}  // namespace platform
