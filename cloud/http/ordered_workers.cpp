#include "cloud/http/ordered_workers.h"

namespace cloud {

OrderedWorkers::OrderedWorkers(int threads) : m_anchor(std::make_unique<QObject>()) {
    m_pool.setMaxThreadCount(threads);
    m_besidePool.setMaxThreadCount(kBesideThreads);
}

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

void OrderedWorkers::add(bool mayWrite, Task task) {
    m_waiting.push_back(Job{mayWrite, std::move(task)});
    startJobs();
}

void OrderedWorkers::startJobs() {
    QObject *anchor = m_anchor.get();
    while (!m_waiting.empty() && !m_writeRunning) {
        const bool mayWrite = m_waiting.front().mayWrite;
        if (mayWrite ? m_readsRunning > 0 : m_readsRunning >= m_pool.maxThreadCount()) return;
        Job job = std::move(m_waiting.front());
        m_waiting.pop_front();
        if (mayWrite) m_writeRunning = true;
        else ++m_readsRunning;
        m_pool.start([this, anchor, job = std::move(job)] {
            std::function<void()> then = job.task();
            // Queued behind whatever a commit posted to observers on the server's thread, so
            // that they have heard of it before the client has its answer.
            QMetaObject::invokeMethod(
                anchor, [this, mayWrite = job.mayWrite, then = std::move(then)] { finished(mayWrite, then); },
                Qt::QueuedConnection);
        });
    }
}

void OrderedWorkers::finished(bool mayWrite, const std::function<void()> &then) {
    if (mayWrite) m_writeRunning = false;
    else --m_readsRunning;
    if (then) then();
    startJobs();
}

}  // namespace cloud
