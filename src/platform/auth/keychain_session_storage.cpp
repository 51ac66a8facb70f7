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

// Runs a job and waits for it, at most `timeout`. A job that does not finish in time is left
// to finish on its own (it deletes itself) and its answer is ignored.
QCoro::Task<std::optional<QKeychain::Error>> runJob(QKeychain::Job *job, std::chrono::milliseconds timeout) {
    job->setAutoDelete(true);
    job->setInsecureFallback(false);  // never the plain settings file
    QPointer<QKeychain::Job> guard(job);
    job->start();
    const auto finished = co_await qCoro(job, &QKeychain::Job::finished, timeout);
    if (!finished || !guard) co_return std::nullopt;
    co_return guard->error();
}

}  // namespace

QCoro::Task<KeychainSessionStorage::Outcome> KeychainSessionStorage::read(QByteArray *data) {
    if (m_unavailable) co_return Outcome::Unavailable;
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(m_key);
    QPointer<QKeychain::ReadPasswordJob> guard(job);
    const auto error = co_await runJob(job, m_timeout);
    if (!error) {
        m_unavailable = true;
        co_return Outcome::Unavailable;
    }
    if (*error == QKeychain::EntryNotFound) co_return Outcome::NotFound;
    if (*error != QKeychain::NoError || !guard) {
        m_unavailable = true;
        co_return Outcome::Unavailable;
    }
    *data = guard->binaryData();
    co_return Outcome::Ok;
}

QCoro::Task<KeychainSessionStorage::Outcome> KeychainSessionStorage::write(QByteArray data) {
    if (m_unavailable) co_return Outcome::Unavailable;
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(m_key);
    job->setBinaryData(data);
    const auto error = co_await runJob(job, m_timeout);
    if (!error || *error != QKeychain::NoError) {
        m_unavailable = true;
        co_return Outcome::Unavailable;
    }
    co_return Outcome::Ok;
}

QCoro::Task<KeychainSessionStorage::Outcome> KeychainSessionStorage::remove() {
    if (m_unavailable) co_return Outcome::Unavailable;
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(m_key);
    const auto error = co_await runJob(job, m_timeout);
    if (!error) {
        m_unavailable = true;
        co_return Outcome::Unavailable;
    }
    if (*error == QKeychain::EntryNotFound) co_return Outcome::NotFound;
    co_return *error == QKeychain::NoError ? Outcome::Ok : Outcome::Unavailable;
}
#else
QCoro::Task<KeychainSessionStorage::Outcome> KeychainSessionStorage::read(QByteArray *) {
    co_return Outcome::Unavailable;
}
QCoro::Task<KeychainSessionStorage::Outcome> KeychainSessionStorage::write(QByteArray) {
    co_return Outcome::Unavailable;
}
QCoro::Task<KeychainSessionStorage::Outcome> KeychainSessionStorage::remove() {
    co_return Outcome::Unavailable;
}
#endif

QCoro::Task<std::optional<QByteArray>> KeychainSessionStorage::load() {
    QByteArray data;
    // (Results of co_await are kept in variables: GCC 12 mishandles them inside conditions.)
    const Outcome outcome = co_await read(&data);
    if (outcome != Outcome::Ok || data.isEmpty()) co_return std::nullopt;
    co_return data;
}

QCoro::Task<bool> KeychainSessionStorage::save(QByteArray data) {
    const Outcome outcome = co_await write(std::move(data));
    co_return outcome == Outcome::Ok;
}

QCoro::Task<> KeychainSessionStorage::clear() {
    co_await remove();
}

QCoro::Task<std::optional<QByteArray>> FallbackSessionStorage::load() {
    QByteArray data;
    const auto outcome = co_await m_keychain->read(&data);
    if (outcome == KeychainSessionStorage::Outcome::Ok && !data.isEmpty()) co_return data;
    co_return co_await m_file->load();
}

QCoro::Task<bool> FallbackSessionStorage::save(QByteArray data) {
    const auto outcome = co_await m_keychain->write(data);
    if (outcome == KeychainSessionStorage::Outcome::Ok) {
        co_await m_file->clear();
        co_return true;
    }
    co_return co_await m_file->save(std::move(data));
}

QCoro::Task<> FallbackSessionStorage::clear() {
    co_await m_keychain->remove();
    co_await m_file->clear();
}

}  // namespace platform
