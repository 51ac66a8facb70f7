/*
 * Keeps an editable copy of one business document's booking rules between reading and writing
 * back. load() fills the fields and ends the loading phase, the setters go through edit(), which
 * notifies listeners and sets the change mark, and save() turns the fields into a payload and
 * clears the mark once the write succeeds. Number fields stay text while edited and are parsed
 * when the payload is built. A failed load blocks save() for the rest of the object's life.
 */
#include "features/settings/reservation_rules/reservation_rules_state.h"

#include "features/settings/business_doc_form.h"

#include "platform/docs/firestore.h"
#include "platform/docs/model/value.h"
#include "shared/base/app_error.h"
#include "shared/base/business_path.h"
#include "shared/base/canonical_business_doc.h"

#include <QtCore/QPointer>

namespace settings::detail {

using base::CanonicalBusinessDoc;

// Also the filter for stored values: load() drops a threshold that is not in this list. The list
// is a function-local static, so the returned reference stays valid.
const QList<int> &ReservationRulesState::thresholdChoices() {
    static const QList<int> list{0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
    return list;
}

ReservationRulesState::ReservationRulesState(docs::Firestore &firestore,
                                             std::shared_ptr<const l10n::AppLocalizations> l10n,
                                             base::BusinessPath business, QObject *parent)
    : QObject(parent), m_firestore(firestore), m_l10n(std::move(l10n)) {
    const QString collection = business.cityCollection();
    const QString businessId = business.businessId();
    // Both parts become single path segments, so an empty one or one with a slash would address
    // something other than a business document. In that case m_bizRef stays default-constructed.
    if (!collection.isEmpty() && !businessId.isEmpty() && !collection.contains(QLatin1Char('/')) &&
        !businessId.contains(QLatin1Char('/')))
        m_bizRef = m_firestore.doc(business.path());
}

// The first edit after loading emits stateChanged twice, once here and once from onChanged() as
// the mark flips; later edits emit it once. Setting the same value again still counts as a change.
void ReservationRulesState::edit(const std::function<void()> &change) {
    change();
    emit stateChanged();
    onChanged();
}

void ReservationRulesState::setAutoAccept(bool on) {
    edit([&] { m_autoAccept = on; });
}
void ReservationRulesState::setChatEnabled(bool on) {
    edit([&] { m_chat = on; });
}
void ReservationRulesState::setWaitingListEnabled(bool on) {
    edit([&] { m_waitingList = on; });
}
void ReservationRulesState::setAllowMultipleServices(bool on) {
    edit([&] { m_allowMultipleServices = on; });
}
void ReservationRulesState::setAllowCancel(bool on) {
    edit([&] { m_allowCancel = on; });
}
void ReservationRulesState::setThreshold(int percent) {
    edit([&] { m_threshold = percent; });
}
void ReservationRulesState::setMinLeadText(const QString &text) {
    edit([&] { m_minLead = text; });
}
void ReservationRulesState::setMaxDaysText(const QString &text) {
    edit([&] { m_maxDays = text; });
}
void ReservationRulesState::setCancelDeadlineText(const QString &text) {
    edit([&] { m_cancelDeadline = text; });
}

void ReservationRulesState::setMultiSlot(bool on) {
    edit([&] {
        m_multiSlot = on;
        // Tests for a missing choice, not for zero: a chosen 0 is kept.
        if (on && !m_threshold) m_threshold = 50;
    });
}

void ReservationRulesState::onChanged() {
    if (m_loading || m_changed) return;
    m_changed = true;
    emit stateChanged();
}

std::optional<qint64> ReservationRulesState::tryParseInt(const QString &text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    bool ok = false;
    // Base 10 is fixed, so "010" gives 10 and "0x10" gives none. "1.5" and numbers too large for
    // 64 bits give none as well.
    const qint64 v = t.toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

QVariantMap ReservationRulesState::buildReservationRulesPayload() const {
    CanonicalBusinessDoc::ReservationRulesInput in;
    in.autoAccept = m_autoAccept;
    in.allowCancel = m_allowCancel;
    in.allowMultipleServices = m_allowMultipleServices;
    in.multiSlot = m_multiSlot;
    in.minLeadTimeMin = tryParseInt(m_minLead);
    in.maxDaysAhead = tryParseInt(m_maxDays);
    in.cancelDeadlineHours = tryParseInt(m_cancelDeadline);
    if (m_threshold) in.multiSlotThreshold = *m_threshold;
    QVariantMap rr = CanonicalBusinessDoc::buildCanonicalReservationRules(in);
    // A merge leaves keys that are absent from the payload untouched, so leaving "ml" or "md" out
    // would not remove it; the delete marker has to be sent.
    if (!in.minLeadTimeMin) rr.insert(QStringLiteral("ml"), docs::FieldValue::deleteField());
    if (!in.maxDaysAhead) rr.insert(QStringLiteral("md"), docs::FieldValue::deleteField());
    return rr;
}

QCoro::Task<> ReservationRulesState::load() {
    // The object can be destroyed while the read is pending, so no member may be touched after the
    // co_await until self has been checked. The result lives in the coroutine frame, so the
    // references into it stay valid.
    QPointer<ReservationRulesState> self(this);
    auto reading = readBusinessDoc(m_bizRef);
    const BusinessDocRead read = co_await std::move(reading);
    if (!self) co_return;
    const QString &failure = read.failure;
    const QVariantMap &doc = read.data;
    m_loading = false;
    if (!failure.isEmpty()) {
        m_loadFailed = true;
        emit stateChanged();
        emit message(m_l10n->text(QStringLiteral("Greška: "), QStringLiteral("Error: ")) + failure);
        co_return;
    }
    m_chat = CanonicalBusinessDoc::featureEnabled(doc, QStringLiteral("ch"), {QStringLiteral("chat")});
    m_waitingList = CanonicalBusinessDoc::featureEnabled(doc, QStringLiteral("wg"), {QStringLiteral("waiting")});
    m_autoAccept = CanonicalBusinessDoc::readAutoAccept(doc);
    m_allowCancel = CanonicalBusinessDoc::readAllowCancel(doc);
    m_multiSlot = CanonicalBusinessDoc::readMultiSlot(doc);
    m_allowMultipleServices = CanonicalBusinessDoc::readAllowMultipleServices(doc);
    const qint64 lead = CanonicalBusinessDoc::readMinLeadTimeMin(doc);
    const qint64 days = CanonicalBusinessDoc::readMaxDaysAhead(doc);
    const qint64 cancel = CanonicalBusinessDoc::readCancelDeadlineHours(doc);
    // A limit below 1 is shown as an empty field. A stored lead time of 0 therefore opens blank,
    // and the next save sends the delete marker for it.
    m_minLead = lead >= 1 ? QString::number(lead) : QString();
    m_maxDays = days >= 1 ? QString::number(days) : QString();
    m_cancelDeadline = m_allowCancel && cancel > 0 ? QString::number(cancel) : QString();
    const auto stored = CanonicalBusinessDoc::readMultiSlotThreshold(doc);
    // A stored 50 is taken over; 55 is not on offer and leaves the threshold unset. The last
    // comparison rejects a value that conversion to int would alter.
    m_threshold = stored && thresholdChoices().contains(int(*stored)) && *stored == int(*stored)
                      ? std::optional<int>(int(*stored))
                      : std::nullopt;
    m_changed = false;
    emit stateChanged();
}

QCoro::Task<> ReservationRulesState::save() {
    if (m_saving || m_loadFailed) co_return;
    // Set before the first suspension, so a second call during the write returns at once.
    m_saving = true;
    emit stateChanged();
    QPointer<ReservationRulesState> self(this);
    const QVariantMap payload{
        {QStringLiteral("rr"), buildReservationRulesPayload()},
        {QStringLiteral("ft"), QVariantMap{{QStringLiteral("ch"), m_chat}, {QStringLiteral("wg"), m_waitingList}}},
        {QStringLiteral("ua"), docs::FieldValue::serverTimestamp()},
    };
    auto write = mergeIntoBusinessDoc(m_bizRef, payload);
    const QString failure = co_await std::move(write);
    if (!self) co_return;
    m_saving = false;
    if (failure.isEmpty()) {
        // Cleared on success alone: after a failed write the mark stays, and canSave() lets the
        // owner try again.
        m_changed = false;
        emit stateChanged();
        emit message(m_l10n->text(QStringLiteral("Pravila su sačuvana."), QStringLiteral("Rules have been saved.")));
    } else {
        emit stateChanged();
        emit message(m_l10n->text(QStringLiteral("Greška pri snimanju: "), QStringLiteral("Error saving: ")) + failure);
    }
}

}  // namespace settings::detail
