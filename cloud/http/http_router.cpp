/*
 * Matches requests to handlers by method and path, and carries each handler's answer back to its
 * connection. Patterns are parsed once when a route is added; find() then tries them in order,
 * admit() judges the head, and invoke() runs the handler with a responder. Exceptions from
 * admission checks and handlers become error responses here. A responder's copies share one state,
 * which lets only the first answer through.
 */
#include "cloud/http/http_router.h"

#include "cloud/http/http_connection.h"
#include "cloud/http/request_text.h"
#include "platform/docs/model/docs_error.h"

#include <QtCore/QDebug>
#include <QtCore/QUrl>

#include <optional>

namespace cloud {

void HttpResponder::send(HttpResponse response) const {
    if (!m_state || m_state->sent) return;
    // Set before the answer goes out, so a send() made from within respond() is ignored too. The
    // connection pointer turns null when the connection is destroyed.
    m_state->sent = true;
    if (m_state->connection) m_state->connection->respond(m_state->sequence, std::move(response));
}

bool HttpResponder::isPending() const { return m_state && !m_state->sent && m_state->connection; }

HttpRouter::Pattern HttpRouter::parse(const QString &pattern) {
    Pattern p;
    QStringList parts = pattern.split(QLatin1Char('/'));
    if (!parts.isEmpty() && parts.first().isEmpty()) parts.removeFirst();
    if (!parts.isEmpty() && parts.last() == QLatin1String("*")) {
        p.rest = true;
        parts.removeLast();
    }
    for (const QString &s : parts)
        p.segments.push_back(s.startsWith(QLatin1Char('{')) && s.endsWith(QLatin1Char('}')) ? QStringLiteral("{}") : s);
    return p;
}

bool HttpRouter::Pattern::match(const QByteArray &rawPath, QStringList *captures, QByteArray *restOut) const {
    if (!rawPath.startsWith('/')) return false;
    std::optional<QByteArray> remaining = rawPath.mid(1);  // nullopt once the last segment is taken
    QStringList caught;
    for (const QString &seg : segments) {
        if (!remaining) return false;
        const qsizetype slash = remaining->indexOf('/');
        const QByteArray part = slash < 0 ? *remaining : remaining->left(slash);
        remaining = slash < 0 ? std::nullopt : std::optional<QByteArray>(remaining->mid(slash + 1));
        // Decoded only after the cut at "/", so an encoded slash stays inside its segment.
        const QString decoded = QUrl::fromPercentEncoding(part);
        if (seg == QLatin1String("{}")) {
            if (decoded.isEmpty()) return false;
            caught.push_back(decoded);
        } else if (decoded != seg) {
            return false;
        }
    }
    if (rest != remaining.has_value()) return false;
    if (rest && restOut) *restOut = *remaining;
    if (captures) *captures = caught;
    return true;
}

void HttpRouter::add(QByteArray method, const QString &pattern, HttpHandler handler, AdmissionCheck admit) {
    // Held by pointer, so a Route returned by find() stays where it is when more routes are added.
    m_routes.push_back(
        std::make_unique<Route>(Route{method.toUpper(), parse(pattern), std::move(handler), {}, std::move(admit)}));
}

void HttpRouter::addAsync(QByteArray method, const QString &pattern, HttpAsyncHandler handler, AdmissionCheck admit) {
    m_routes.push_back(
        std::make_unique<Route>(Route{method.toUpper(), parse(pattern), {}, std::move(handler), std::move(admit)}));
}

void HttpRouter::addWebSocket(const QString &pattern, WebSocketHandler handler) {
    m_socketRoutes.push_back({parse(pattern), std::move(handler)});
}

const HttpRouter::Route *HttpRouter::find(HttpRequest &request, HttpResponse *noRoute) const {
    // Two different invalid names would decode to the same replacement character.
    if (const auto problem = RequestText::targetProblem(request.target)) {
        if (noRoute) *noRoute = HttpResponse::error(400, QStringLiteral("INVALID_ARGUMENT"), *problem);
        return nullptr;
    }
    bool pathMatched = false;
    for (const auto &route : m_routes) {
        if (!route->pattern.match(request.rawPath, &request.captures, &request.rest)) continue;
        pathMatched = true;
        // The search goes on after a wrong method, because a later route may have the same path
        // with the right one. Only when none has does the noted path match turn 404 into 405.
        if (route->method != "*" && route->method != request.method) continue;
        return route.get();
    }
    if (noRoute)
        *noRoute = pathMatched
                       ? HttpResponse::error(
                             405, QStringLiteral("INVALID_ARGUMENT"),
                             QStringLiteral("Method %1 is not allowed here.").arg(QString::fromLatin1(request.method)))
                       : HttpResponse::notFound();
    return nullptr;
}

Admission HttpRouter::admit(const Route &route, const HttpRequest &head) {
    if (!route.admission) return {};
    try {
        return route.admission(head);
    } catch (const std::exception &e) {
        qWarning().noquote() << "cloud: admission of" << head.method << head.path() << "failed:" << e.what();
        // A check that throws counts as a refusal, so an error never admits a body.
        return Admission::refuse(
            HttpResponse::error(500, QStringLiteral("INTERNAL"), QStringLiteral("Internal error.")));
    }
}

void HttpRouter::invoke(const Route &route, const HttpRequest &request, const HttpResponder &responder) {
    try {
        // An asynchronous handler may keep a copy of the responder and answer after this returns.
        // If it throws after answering, the sends below do nothing.
        if (route.asyncHandler) route.asyncHandler(request, responder);
        else responder.send(route.handler(request));
    } catch (const docs::DocsError &e) {
        // This error's own status and message reach the client; the text of other exceptions goes
        // to the log only.
        responder.send(HttpResponse::fromError(e));
    } catch (const std::exception &e) {
        qWarning().noquote() << "cloud: request" << request.method << request.path() << "failed:" << e.what();
        responder.send(HttpResponse::error(500, QStringLiteral("INTERNAL"), QStringLiteral("Internal error.")));
    }
}

void HttpRouter::dispatch(HttpRequest &request, const HttpResponder &responder) const {
    HttpResponse noRoute;
    // No admission check runs on this path; callers that need one use find(), admit() and invoke()
    // themselves.
    const Route *route = find(request, &noRoute);
    if (!route) {
        responder.send(std::move(noRoute));
        return;
    }
    invoke(*route, request, responder);
}

const WebSocketHandler *HttpRouter::webSocketRoute(HttpRequest &request) const {
    if (RequestText::targetProblem(request.target)) return nullptr;
    // The method plays no part here. The pointer returned refers into the vector, so it holds only
    // until another WebSocket route is added.
    for (const SocketRoute &route : m_socketRoutes)
        if (route.pattern.match(request.rawPath, &request.captures, &request.rest)) return &route.handler;
    return nullptr;
}

}  // namespace cloud
