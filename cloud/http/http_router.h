#pragma once

#include "cloud/http/http_message.h"

#include <QtCore/QPointer>

#include <functional>
#include <memory>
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

using HttpHandler = std::function<HttpResponse(const HttpRequest &)>;
using HttpAsyncHandler = std::function<void(const HttpRequest &, HttpResponder)>;
// Takes over the socket (it is parented to the server; the handler may reparent or delete it).
using WebSocketHandler = std::function<void(QWebSocket *, const HttpRequest &)>;

// Maps (method, path pattern) to handlers. A pattern is matched segment by segment against the
// encoded path: a literal segment matches itself (decoded), "{name}" matches any one segment
// (captured, decoded), and a final "*" matches the rest of the path (kept encoded in
// HttpRequest::rest). Routes are tried in the order they were added; the first match answers.
// A path that matches with another method answers 405.
class HttpRouter {
public:
    void add(QByteArray method, const QString &pattern, HttpHandler handler);
    void addAsync(QByteArray method, const QString &pattern, HttpAsyncHandler handler);
    void addWebSocket(const QString &pattern, WebSocketHandler handler);

    // Runs the matching handler (filling captures and rest) or answers 404/405 itself.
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

    struct Route {
        QByteArray method;  // "*" = any
        Pattern pattern;
        HttpHandler handler;
        HttpAsyncHandler asyncHandler;
    };
    struct SocketRoute {
        Pattern pattern;
        WebSocketHandler handler;
    };
    std::vector<Route> m_routes;
    std::vector<SocketRoute> m_socketRoutes;
};

}  // namespace cloud
