#pragma once

#include "cloud/http/caller_resolver.h"
#include "cloud/http/http_router.h"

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
        return m_resolver ? m_resolver(bearerToken) : CallerResolution{};
    }
    CallerResolution resolveCaller(const HttpRequest &request) const { return resolveToken(request.bearerToken()); }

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
    std::vector<std::unique_ptr<CloudPart>> m_parts;
};

}  // namespace cloud
