#pragma once

#include "cloud/http/cloud_server.h"

#include <QtCore/QThread>

namespace cloud {

// The backend on a thread of its own, for the desk's embedded mode: the server and all its parts
// are made, run and destroyed on that thread.
class CloudThread {
public:
    explicit CloudThread(CloudOptions options);
    ~CloudThread();  // stops the backend and waits for its thread
    CloudThread(const CloudThread &) = delete;
    CloudThread &operator=(const CloudThread &) = delete;

    // Starts the thread and the backend and waits until it listens (or failed).
    bool start(const QHostAddress &address = QHostAddress::LocalHost, quint16 port = 0, QString *error = nullptr);
    void stop();
    bool isRunning() const { return m_server != nullptr; }
    QUrl baseUrl() const { return m_baseUrl; }

    // Runs `work` on the backend's thread with its server and waits for it.
    void runOnThread(const std::function<void(CloudServer &)> &work);

private:
    CloudOptions m_options;
    QThread m_thread;
    QObject *m_anchor = nullptr;  // lives on m_thread; the target of the calls made there
    CloudServer *m_server = nullptr;
    QUrl m_baseUrl;
};

}  // namespace cloud
