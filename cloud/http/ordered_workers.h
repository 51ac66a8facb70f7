#pragma once

#include "cloud/http/http_router.h"

#include <QtCore/QObject>
#include <QtCore/QThreadPool>

#include <deque>
#include <functional>
#include <memory>

namespace cloud {

// Worker threads that answer requests in the order they came, as one thread would: requests
// that only read run side by side; one that may write starts when all before it are done and
// runs alone. Work added beside the line (addBeside) keeps no order with it. Requests are added and answered on the
// server's thread (the one that made it); their work runs on a worker and must touch only what is safe from there.
class OrderedWorkers {
public:
    using Work = std::function<HttpResponse()>;
    // Runs on a worker; what it hands back runs on the server's thread when the task is done.
    using Task = std::function<std::function<void()>()>;

    explicit OrderedWorkers(int threads);
    ~OrderedWorkers();  // waits for the work that runs; answers still queued are dropped
    OrderedWorkers(const OrderedWorkers &) = delete;
    OrderedWorkers &operator=(const OrderedWorkers &) = delete;

    void add(bool mayWrite, Work work, HttpResponder responder);
    void add(bool mayWrite, Task task);
    // Work that takes no place in the line: it neither waits for the requests before it nor
    // holds up those after it, so it may read the store before or after a commit that came
    // earlier or later (long reads whose answer stands either way, such as a report). It runs on
    // threads of its own, a few at once, so that it never takes the line's threads either.
    void addBeside(Work work, HttpResponder responder);
    // Waits for the work that runs now; what still waits does not start until the server's
    // thread turns again (so a server being taken down starts nothing more).
    void waitForDone();
    int threadCount() const { return m_pool.maxThreadCount(); }
    static constexpr int kBesideThreads = 2;

private:
    struct Job {
        bool mayWrite = false;
        Task task;
    };
    void startJobs();
    void finished(bool mayWrite, const std::function<void()> &then);

    std::deque<Job> m_waiting;
    int m_readsRunning = 0;
    bool m_writeRunning = false;
    std::unique_ptr<QObject> m_anchor;  // on the server's thread: answers are sent from it
    QThreadPool m_pool;
    QThreadPool m_besidePool;
};

}  // namespace cloud
