/*
 * Counts the request bytes held at once and refuses growth past the bounds. The budget and its
 * holds share one state, and each hold remembers what it added, so it gives back exactly that when
 * released, replaced or destroyed.
 */
#include "cloud/http/body_budget.h"

namespace cloud {

struct BodyBudget::Hold::State {
    Limits limits;
    qint64 total = 0;
    qint64 unverified = 0;
    QHash<QString, qint64> byAccount;

    // All bounds are tested before any counter changes, so a refusal leaves nothing to undo. With
    // the default limits, an unverified account holding 8 MiB that asks for 3 more is refused, as
    // 11 passes its 10.
    bool take(const Payer &payer, qint64 bytes) {
        const qint64 mine = byAccount.value(payer.account);
        if (total + bytes > limits.total) return false;
        if (payer.verified ? mine + bytes > limits.perAccount
                           : mine + bytes > limits.perUnverified || unverified + bytes > limits.unverified)
            return false;
        total += bytes;
        if (!payer.verified) unverified += bytes;
        byAccount[payer.account] = mine + bytes;
        return true;
    }
    void give(const Payer &payer, qint64 bytes) {
        total -= bytes;
        if (!payer.verified) unverified -= bytes;
        const auto it = byAccount.find(payer.account);
        if (it != byAccount.end() && (*it -= bytes) <= 0) byAccount.erase(it);
    }
};

BodyBudget::Hold &BodyBudget::Hold::operator=(Hold &&other) noexcept {
    if (this == &other) return *this;
    // The old bytes go back first; overwriting the fields would leave them counted for good.
    release();
    m_state = std::move(other.m_state);
    m_payer = std::move(other.m_payer);
    m_bytes = std::exchange(other.m_bytes, 0);
    return *this;
}

bool BodyBudget::Hold::grow(qint64 bytes) {
    // Uncounted growth succeeds without raising m_bytes, so release returns nothing for it.
    if (!m_state || m_payer.account.isEmpty() || bytes <= 0) return true;
    if (!m_state->take(m_payer, bytes)) return false;
    m_bytes += bytes;
    return true;
}

void BodyBudget::Hold::release() {
    if (m_state && m_bytes > 0) m_state->give(m_payer, m_bytes);
    m_bytes = 0;
}

BodyBudget::BodyBudget(Limits limits) : m_state(std::make_shared<Hold::State>()) { m_state->limits = limits; }

BodyBudget::Hold BodyBudget::holdFor(Payer payer) const {
    Hold hold;
    hold.m_state = m_state;
    hold.m_payer = std::move(payer);
    return hold;
}

qint64 BodyBudget::heldBytes() const { return m_state->total; }
const BodyBudget::Limits &BodyBudget::limits() const { return m_state->limits; }
void BodyBudget::setLimits(const Limits &limits) { m_state->limits = limits; }

}  // namespace cloud
