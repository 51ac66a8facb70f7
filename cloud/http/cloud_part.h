#pragma once

#include "cloud/http/caller_resolver.h"
#include "cloud/http/http_router.h"

#include <map>
#include <memory>
#include <vector>

namespace cloud {

struct CloudOptions;
class CloudContext;

// A part of the backend (documents, authentication, rules, server functions, media). CloudServer
// makes the parts in order on its own thread; each adds its addresses to the router and plugs
// its hooks into the context in its constructor, which takes the CloudContext.
class CloudPart {
public:
    virtual ~CloudPart() = default;
};

// What the parts share: options, the router, the hooks, and each other.
class CloudContext {
public:
    explicit CloudContext(const CloudOptions &options, HttpRouter &router) : m_options(options), m_router(router) {}

    const CloudOptions &options() const { return m_options; }
    HttpRouter &router() { return m_router; }

    // Identity: anonymous for every request until a part sets a resolver.
    void setCallerResolver(CallerResolver resolver) { m_resolver = std::move(resolver); }
    CallerResolution resolveToken(const QString &bearerToken) const {
        return m_resolver ? m_resolver(bearerToken, true) : CallerResolution{};
    }
    // Without waiting for a database (see CallerResolution::pending): for the network thread.
    CallerResolution resolveTokenAtOnce(const QString &bearerToken) const {
        return m_resolver ? m_resolver(bearerToken, false) : CallerResolution{};
    }
    CallerResolution resolveCaller(const HttpRequest &request) const { return resolveToken(request.bearerToken()); }

    // Told (on the server's thread) when an account is deleted or disabled, or its tokens
    // revoked: whoever holds a caller of that account asks again what its token stands for.
    using AccountListener = std::function<void(const QString &uid)>;
    int addAccountListener(AccountListener listener) {
        m_accountListeners.emplace(++m_lastListener, std::move(listener));
        return m_lastListener;
    }
    void removeAccountListener(int id) { m_accountListeners.erase(id); }
    void notifyAccountChanged(const QString &uid) const {
        const auto listeners = m_accountListeners;  // a listener may remove itself
        for (const auto &[id, listener] : listeners) listener(uid);
    }

    // The part of type T made before the caller, or nullptr.
    template <class T>
    T *part() const {
        for (const auto &p : m_parts)
            if (auto *found = dynamic_cast<T *>(p.get())) return found;
        return nullptr;
    }

private:
    friend class CloudServer;
    const CloudOptions &m_options;
    HttpRouter &m_router;
    CallerResolver m_resolver;
    std::map<int, AccountListener> m_accountListeners;
    int m_lastListener = 0;
    std::vector<std::unique_ptr<CloudPart>> m_parts;
};

}  // namespace cloud
