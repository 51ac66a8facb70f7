/*
 * Runs each piece of work on a pool thread, turns an exception into an error response, and posts
 * the response to the anchor's thread to be sent.
 */
#include "cloud/http/response_workers.h"

#include "platform/docs/model/docs_error.h"

#include <QtCore/QDebug>

namespace cloud {

ResponseWorkers::ResponseWorkers(int threads) : m_anchor(std::make_unique<QObject>()) {
    m_pool.setMaxThreadCount(threads);
}

// The wait comes before the anchor is destroyed, because running work still posts to it.
ResponseWorkers::~ResponseWorkers() { m_pool.waitForDone(); }

void ResponseWorkers::run(Work work, HttpResponder responder) {
    QObject *anchor = m_anchor.get();
    m_pool.start([anchor, work = std::move(work), responder = std::move(responder)] {
        HttpResponse response;
        try {
            response = work();
        } catch (const docs::DocsError &e) {
            response = HttpResponse::fromError(e);
        } catch (const std::exception &e) {
            qWarning().noquote() << "cloud: a request's work failed:" << e.what();
            response = HttpResponse::error(500, QStringLiteral("INTERNAL"), QStringLiteral("Internal error."));
        }
        QMetaObject::invokeMethod(
            anchor, [responder, response = std::move(response)] { responder.send(response); }, Qt::QueuedConnection);
    });
}

}  // namespace cloud
