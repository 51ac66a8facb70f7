/*
 * Runs a CloudServer on a thread of its own, driven from other threads by blocking calls posted to
 * an anchor object there. start() brings up the thread and then the server, runOnThread() lends
 * that server to a caller's function, and stop() takes both down.
 */
#include "cloud/http/cloud_thread.h"

namespace cloud {

CloudThread::CloudThread(CloudOptions options) : m_options(std::move(options)) {
    m_thread.setObjectName(QStringLiteral("zentavo-cloud"));
}

CloudThread::~CloudThread() { stop(); }

bool CloudThread::start(const QHostAddress &address, quint16 port, QString *error) {
    if (m_server) return true;
    // After a failed listen the thread and its anchor stay, and the next start() reuses them.
    if (!m_thread.isRunning()) {
        m_anchor = new QObject;
        m_anchor->moveToThread(&m_thread);
        m_thread.start();
    }
    bool ok = false;
    QString failure;
    // Blocking keeps the locals captured by reference alive; called from the backend's own thread
    // it would deadlock.
    QMetaObject::invokeMethod(
        m_anchor,
        [&] {
            auto *server = new CloudServer(m_options);
            ok = server->listen(address, port, &failure);
            if (ok) {
                m_server = server;
                m_baseUrl = server->baseUrl();
            } else {
                delete server;
            }
        },
        Qt::BlockingQueuedConnection);
    if (!ok && error) *error = failure;
    return ok;
}

void CloudThread::runOnThread(const std::function<void(CloudServer &)> &work) {
    if (!m_server) return;
    QMetaObject::invokeMethod(
        m_anchor, [&] { work(*m_server); }, Qt::BlockingQueuedConnection);
}

void CloudThread::stop() {
    if (m_thread.isRunning()) {
        QMetaObject::invokeMethod(
            m_anchor,
            [&] {
                delete m_server;
                m_server = nullptr;
            },
            Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    delete m_anchor;
    m_anchor = nullptr;
    m_baseUrl = QUrl();
}

}  // namespace cloud
