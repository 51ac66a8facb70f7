#pragma once

#include "shared/base/business_path.h"
#include "shared/booking/used_slot_month_data.h"

#include <QtCore/QString>

#include <QCoro/QCoroTask>

namespace docs {
class Firestore;
}

namespace calendar {

// Reads one used-slots document of a business.
class UsedSlotsRepo {
public:
    explicit UsedSlotsRepo(docs::Firestore &firestore) : m_firestore(&firestore) {}

    // "business_<citySlug>/<businessId>/used_slots/<docId>" read once (default source), parsed;
    // the empty data for a missing document. Read failures pass through.
    QCoro::Task<booking::UsedSlotMonthData> fetchMonthData(base::BusinessPath business, QString docId) const;

private:
    QString monthRef(const base::BusinessPath &business, const QString &docId) const;
    docs::Firestore *m_firestore;
};

}  // namespace calendar
