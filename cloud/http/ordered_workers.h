#pragma once

#include "cloud/http/http_router.h"

#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QThreadPool>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace cloud {

// Worker threads that answer requests in the order they came, as one thread would: requests
// that only read run side by side; one that may write starts when all before it are done and
// runs alone. A write that names its one commit scope (addWrite, where the store orders commits
// per scope) runs beside the writes of other scopes, never beside an earlier one of its own;
// reads still wait for every write before them. Work added beside the line (addBeside) keeps no
// order with it. Requests are added and answered on the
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
    void addWrite(const QString &scope, Work work, HttpResponder responder);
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
        std::optional<QString> scope;  // a write to this commit scope only
        Task task;
    };
    void addJob(Job job);
    void startJobs();
    void finished(const Job &job, const std::function<void()> &then);

    std::deque<Job> m_waiting;
    int m_readsRunning = 0;
    bool m_writeRunning = false;
    QSet<QString> m_scopesWriting;      // the scoped writes that run
    std::unique_ptr<QObject> m_anchor;  // on the server's thread: answers are sent from it
    QThreadPool m_pool;
    QThreadPool m_besidePool;
};

}  // namespace cloud
