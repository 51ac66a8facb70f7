/*
 * Queues jobs and starts them from the front as soon as the running ones allow it: a count of
 * reads, a set of scopes being written and a flag for an unscoped write decide. A task runs on the
 * pool, then a queued call to the anchor object carries its result back to the anchor's thread,
 * which frees the job's place, sends the answer and looks at the queue again. Adding and finishing
 * both belong on that thread, so the state has no lock.
 */
#include "cloud/http/ordered_workers.h"

namespace cloud {

OrderedWorkers::OrderedWorkers(int threads) : m_anchor(std::make_unique<QObject>()) {
    m_pool.setMaxThreadCount(threads);
    m_besidePool.setMaxThreadCount(kBesideThreads);
}

// Waiting here, before any member is destroyed, keeps the anchor alive while workers still post to
// it. Calls not yet delivered go away with the anchor.
OrderedWorkers::~OrderedWorkers() { waitForDone(); }

void OrderedWorkers::waitForDone() {
    m_pool.waitForDone();
    m_besidePool.waitForDone();
}

void OrderedWorkers::addBeside(Work work, HttpResponder responder) {
    QObject *anchor = m_anchor.get();
    m_besidePool.start([anchor, work = std::move(work), responder = std::move(responder)] {
        HttpResponse response = work();
        QMetaObject::invokeMethod(
            anchor, [responder, response = std::move(response)] { responder.send(response); }, Qt::QueuedConnection);
    });
}

void OrderedWorkers::add(bool mayWrite, Work work, HttpResponder responder) {
    add(mayWrite, [work = std::move(work), responder = std::move(responder)]() -> std::function<void()> {
        HttpResponse response = work();
        return [responder, response = std::move(response)] { responder.send(response); };
    });
}

void OrderedWorkers::add(bool mayWrite, Task task) { addJob(Job{mayWrite, std::nullopt, std::move(task)}); }

void OrderedWorkers::addWrite(const QString &scope, Work work, HttpResponder responder) {
    addJob(Job{true, scope, [work = std::move(work), responder = std::move(responder)]() -> std::function<void()> {
                   HttpResponse response = work();
                   return [responder, response = std::move(response)] { responder.send(response); };
               }});
}

void OrderedWorkers::addJob(Job job) {
    m_waiting.push_back(std::move(job));
    startJobs();
}

// Looks only at the front job, so reads that come later cannot overtake a waiting write. With two
// reads running, an unscoped write at the front returns, and a read queued behind it waits too.
void OrderedWorkers::startJobs() {
    QObject *anchor = m_anchor.get();
    while (!m_waiting.empty() && !m_writeRunning) {
        const Job &next = m_waiting.front();
        const int running = m_readsRunning + static_cast<int>(m_scopesWriting.size());
        // Jobs beyond the thread count stay in m_waiting rather than in the pool's own queue,
        // which waitForDone() would drain.
        if (running >= m_pool.maxThreadCount()) return;
        if (!next.mayWrite) {
            if (!m_scopesWriting.isEmpty()) return;
        } else if (next.scope) {
            if (m_readsRunning > 0 || m_scopesWriting.contains(*next.scope)) return;
        } else if (running > 0) {
            return;
        }
        Job job = std::move(m_waiting.front());
        m_waiting.pop_front();
        if (!job.mayWrite) ++m_readsRunning;
        else if (job.scope) m_scopesWriting.insert(*job.scope);
        else m_writeRunning = true;
        m_pool.start([this, anchor, job = std::move(job)] {
            std::function<void()> then = job.task();
            // Queued behind whatever a commit posted to observers on the server's thread, so
            // that they have heard of it before the client has its answer.
            QMetaObject::invokeMethod(
                anchor,
                [this, mayWrite = job.mayWrite, scope = job.scope, then = std::move(then)] {
                    finished(Job{mayWrite, scope, {}}, then);
                },
                Qt::QueuedConnection);
        });
    }
}

// The place is given back before `then` runs, so work added from inside it is judged against the
// current state.
void OrderedWorkers::finished(const Job &job, const std::function<void()> &then) {
    if (!job.mayWrite) --m_readsRunning;
    else if (job.scope) m_scopesWriting.remove(*job.scope);
    else m_writeRunning = false;
    if (then) then();
    startJobs();
}

}  // namespace cloud
