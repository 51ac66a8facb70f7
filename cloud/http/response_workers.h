#pragma once

#include "cloud/http/http_router.h"

#include <QtCore/QObject>
#include <QtCore/QThreadPool>

#include <functional>
#include <memory>

namespace cloud {

// Threads that answer requests whose work may wait on the database (accounts, media access), so
// that the server's thread never does: the work runs on a worker, its answer goes out on the
// server's thread (the one that made this). No order among the requests. Its owner destroys it
// before what the work uses; answers still queued then are dropped.
class ResponseWorkers {
public:
    using Work = std::function<HttpResponse()>;

    explicit ResponseWorkers(int threads);
    ~ResponseWorkers();
    ResponseWorkers(const ResponseWorkers &) = delete;
    ResponseWorkers &operator=(const ResponseWorkers &) = delete;

    void run(Work work, HttpResponder responder);
    void waitForDone() { m_pool.waitForDone(); }

private:
    std::unique_ptr<QObject> m_anchor;  // on the server's thread: answers are sent from it
    QThreadPool m_pool;
};

}  // namespace cloud
