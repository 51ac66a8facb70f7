/*
 * Keeps a list of interchangeable server addresses and the index of the one in use. parse() builds
 * the list from comma-separated text, reportUnreachable() advances the index and emits moved(),
 * and a process-wide pointer gives other code the active instance.
 */
#include "platform/net/backend_addresses.h"

#include <QtCore/QDebug>
#include <QtCore/QPointer>

namespace platform {

namespace {

// A QPointer turns null by itself when the object is destroyed, so active() never returns a
// dangling pointer.
QPointer<BackendAddresses> &activeAddresses() {
    static QPointer<BackendAddresses> active;
    return active;
}

int portOf(const QUrl &url) {
    const bool tls = url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("wss");
    return url.port(tls ? 443 : 80);
}

// The same server, whether reached by HTTP or its WebSocket.
bool sameServer(const QUrl &a, const QUrl &b) { return a.host() == b.host() && portOf(a) == portOf(b); }

}  // namespace

BackendAddresses::BackendAddresses(QList<QUrl> addresses, QObject *parent)
    : QObject(parent), m_addresses(std::move(addresses)) {}

BackendAddresses::~BackendAddresses() {
    if (activeAddresses() == this) activeAddresses() = nullptr;
}

std::optional<QList<QUrl>> BackendAddresses::parse(const QString &text, QString *bad) {
    QList<QUrl> out;
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString trimmed = part.trimmed();
        const QUrl url(trimmed);
        // An empty part as in "a,,b" was already skipped, but one holding only spaces reaches this
        // test and fails the whole list.
        if (trimmed.isEmpty() || !url.isValid() ||
            (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")) || url.host().isEmpty()) {
            if (bad) *bad = trimmed;
            return std::nullopt;
        }
        if (!out.contains(url)) out.push_back(url);
    }
    if (out.isEmpty()) {
        if (bad) *bad = text;
        return std::nullopt;
    }
    return out;
}

void BackendAddresses::reportUnreachable(const QUrl &tried) {
    // When two requests to the same server fail, the first report moves on and the second no
    // longer matches the current address, so no server is skipped.
    if (m_addresses.size() < 2 || !sameServer(tried, current())) return;
    m_current = (m_current + 1) % m_addresses.size();
    qInfo().noquote() << "backend: no answer from" << tried.toString(QUrl::RemovePath | QUrl::RemoveQuery)
                      << "- going on with" << current().toString();
    emit moved(current());
}

BackendAddresses *BackendAddresses::active() { return activeAddresses(); }

void BackendAddresses::setActive(BackendAddresses *addresses) { activeAddresses() = addresses; }

}  // namespace platform
