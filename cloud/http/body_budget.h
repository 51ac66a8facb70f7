#pragma once

#include <QtCore/QHash>
#include <QtCore/QString>

#include <memory>

namespace cloud {

// The bounds of BodyBudget.
struct BodyLimits {
    qint64 total = 256LL * 1024 * 1024;         // every counted body together
    qint64 perAccount = 64LL * 1024 * 1024;     // one verified account's
    qint64 perUnverified = 10LL * 1024 * 1024;  // one account whose address is not verified
    qint64 unverified = 64LL * 1024 * 1024;     // every unverified account's together
};

// How much of signed-in callers' request bodies the server holds at once, in all and per
// account. A body is counted from the moment its size is announced (a Content-Length, or each
// chunk's size) until its answer is sent, so that bodies sent slowly, or never finished, cannot
// add up past the bounds: a request beyond them is answered 503 before its body is read.
// Bodies nobody vouches for are not counted: each is small, and the connection caps bound them.
// Lives on the server's thread, like the connections that hold parts of it.
class BodyBudget {
public:
    using Limits = BodyLimits;

    // Who a body is counted for: an account (its uid), and whether its address is verified.
    struct Payer {
        QString account;  // empty: nobody vouches for the body, it is not counted
        bool verified = false;
    };

    // Bytes held for one request, given back when the hold is released or destroyed.
    class Hold {
    public:
        Hold() = default;
        ~Hold() { release(); }
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;
        Hold(Hold &&other) noexcept { *this = std::move(other); }
        Hold &operator=(Hold &&other) noexcept;

        // Adds `bytes` for the payer; false (and nothing added) when that would pass a bound.
        bool grow(qint64 bytes);
        void release();
        qint64 bytes() const { return m_bytes; }

    private:
        friend class BodyBudget;
        struct State;
        std::shared_ptr<State> m_state;
        Payer m_payer;
        qint64 m_bytes = 0;
    };

    explicit BodyBudget(Limits limits = {});

    // A hold for the payer's next request, empty at first.
    Hold holdFor(Payer payer) const;

    qint64 heldBytes() const;
    const Limits &limits() const;
    void setLimits(const Limits &limits);

private:
    std::shared_ptr<Hold::State> m_state;  // shared with the holds, which may outlive the budget
};

}  // namespace cloud
