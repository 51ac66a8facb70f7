#include "features/calendar/common/used_slots_repo.h"

#include "platform/docs/firestore.h"
#include "shared/base/business_docs.h"

namespace calendar {

QString UsedSlotsRepo::monthRef(const base::BusinessPath &business, const QString &docId) const {
    return base::BusinessDocs::usedSlots(business, docId);
}

namespace {

// A coroutine of its own, so that a repository dropped right after the call is no matter.
QCoro::Task<booking::UsedSlotMonthData> fetch(docs::DocumentReference ref) {
    const docs::DocumentSnapshot snapshot = co_await ref.get();
    if (!snapshot.exists()) co_return booking::UsedSlotMonthData::empty();
    co_return booking::UsedSlotMonthData::fromStoredMap(snapshot.data());
}

}  // namespace

QCoro::Task<booking::UsedSlotMonthData> UsedSlotsRepo::fetchMonthData(base::BusinessPath business,
                                                                      QString docId) const {
    return fetch(m_firestore->doc(monthRef(business, docId)));
}

}  // namespace calendar
