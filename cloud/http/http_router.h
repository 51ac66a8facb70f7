#pragma once

#include "cloud/auth/caller.h"
#include "cloud/http/http_message.h"

#include <QtCore/QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWebSocket;

namespace cloud {

namespace detail {
class HttpConnection;
}

// Answers one request later (for handlers that wait on something). Copyable; the first send()
// wins, later ones are ignored; a send after the peer went away does nothing. Use it on the
// server's thread only.
class HttpResponder {
public:
    HttpResponder() = default;
    void send(HttpResponse response) const;
    bool isPending() const;

private:
    friend class detail::HttpConnection;
    struct State;
    explicit HttpResponder(std::shared_ptr<State> state) : m_state(std::move(state)) {}
    std::shared_ptr<State> m_state;
};

// What a route lets a request send, decided from its head (method, target, headers) before a
// byte of its body is read: a refusal answers at once (an unknown or refused token, a forged
// upload address, ...); otherwise the body may be up to `maxBodyBytes` (a negative value means
// the server's limit for requests that nobody vouches for).
struct Admission {
    std::optional<HttpResponse> refusal;
    qsizetype maxBodyBytes = -1;
    // The account that vouches for the body (its uid; empty for nobody), whose share of the
    // server's memory for bodies it takes while the request is read and handled (BodyBudget).
    QString account{};
    bool verified = false;

    static Admission refuse(HttpResponse response) { return {std::move(response), 0}; }
    static Admission upTo(qsizetype bytes) { return {std::nullopt, bytes}; }
    static Admission upTo(qsizetype bytes, const Caller &by) {
        return {std::nullopt, bytes, by.isUser() ? by.uid : QString(), by.emailVerified};
    }
};

using HttpHandler = std::function<HttpResponse(const HttpRequest &)>;
using HttpAsyncHandler = std::function<void(const HttpRequest &, HttpResponder)>;
using AdmissionCheck = std::function<Admission(const HttpRequest &head)>;
// Takes over the socket (it is parented to the server; the handler may reparent or delete it).
using WebSocketHandler = std::function<void(QWebSocket *, const HttpRequest &)>;

// Maps (method, path pattern) to handlers. A pattern is matched segment by segment against the
// encoded path: a literal segment matches itself (decoded), "{name}" matches any one segment
// (captured, decoded), and a final "*" matches the rest of the path (kept encoded in
// HttpRequest::rest). Routes are tried in the order they were added; the first match answers.
// A path that matches with another method answers 405.
class HttpRouter {
public:
    struct Route;

    void add(QByteArray method, const QString &pattern, HttpHandler handler, AdmissionCheck admit = {});
    void addAsync(QByteArray method, const QString &pattern, HttpAsyncHandler handler, AdmissionCheck admit = {});
    void addWebSocket(const QString &pattern, WebSocketHandler handler);

    // The route for the request's method and path (filling captures and rest), or nullptr with
    // the answer in *noRoute (404, 405, or 400 for a target that is not valid text).
    const Route *find(HttpRequest &request, HttpResponse *noRoute) const;
    static Admission admit(const Route &route, const HttpRequest &head);
    // Runs the route's handler; a handler that throws answers 500 (or the DocsError's status).
    static void invoke(const Route &route, const HttpRequest &request, const HttpResponder &responder);

    // find() and invoke() in one, for requests whose body is already at hand.
    void dispatch(HttpRequest &request, const HttpResponder &responder) const;
    // The WebSocket handler for a path, filling captures and rest; nullptr when none.
    const WebSocketHandler *webSocketRoute(HttpRequest &request) const;

private:
    struct Pattern {
        QStringList segments;  // "{}" for a capture
        bool rest = false;
        bool match(const QByteArray &rawPath, QStringList *captures, QByteArray *rest) const;
    };
    static Pattern parse(const QString &pattern);

    struct SocketRoute {
        Pattern pattern;
        WebSocketHandler handler;
    };
    std::vector<std::unique_ptr<Route>> m_routes;
    std::vector<SocketRoute> m_socketRoutes;

public:
    struct Route {
        QByteArray method;  // "*" = any
        Pattern pattern;
        HttpHandler handler;
        HttpAsyncHandler asyncHandler;
        AdmissionCheck admission;
    };
};

}  // namespace cloud
