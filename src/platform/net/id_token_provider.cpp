#include "platform/net/id_token_provider.h"

namespace platform {

namespace {
IdTokenProvider::Source &installed() {
    static IdTokenProvider::Source source;
    return source;
}
}  // namespace

void IdTokenProvider::setSource(Source source) { installed() = std::move(source); }

void IdTokenProvider::clear() { installed() = nullptr; }

QCoro::Task<QString> IdTokenProvider::currentToken() {
    // A copy: the source may be replaced while the token is being fetched.
    const Source source = installed();
    if (!source) co_return QString();
    co_return co_await source();
}

}  // namespace platform
