#pragma once

// The reservations the owner calls by telephone on the working day before them: those of the
// next working day that no automatic notification reaches, one entry per reservation with what
// the call needs; their day headings; and storing the "called" mark on the reservation.

#include "features/calendar/common/global_reservation_doc.h"
#include "features/calendar/common/reservation_block.h"
#include "shared/base/business_path.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace docs {
class Firestore;
}

namespace calendar::detail {

struct DesktopManualCallEntry {
    ReservationBlock block;  // the reservation's earliest block
    QString clientName;
    QString phone;
    QString servicesText;
    QString employeeName;
    bool completed = false;

    friend bool operator==(const DesktopManualCallEntry &, const DesktopManualCallEntry &) = default;
};

// Whether a document may be called at all, from its data alone (an active booking, not a
// consultation or an on-demand service, and no notification reaches its client).
bool isManualCallCandidate(const GlobalReservationDoc &doc);
// A candidate's entry, from its earliest block; none when that block is not on `target` or is a
// blocked time.
std::optional<DesktopManualCallEntry> manualCallEntryOf(const GlobalReservationDoc &doc, const ReservationBlock &first,
                                                        const QDate &target);
// Each document's earliest block (the first of equal starts) among the listener's blocks.
QHash<QString, const ReservationBlock *> earliestBlocks(const QList<ReservationBlock> &blocks);
void sortManualCalls(QList<DesktopManualCallEntry> &entries);

// `docs` in the listener's order and `blocks` as it cuts them (by start); `now` gives today and
// so the target day. Ordered by start.
QList<DesktopManualCallEntry> manualCallEntries(const QList<GlobalReservationDoc> &docs,
                                                const QList<ReservationBlock> &blocks, const QDateTime &now);
// "08.03.2025.", with "Danas · " or "Sutra · " in front for today and tomorrow.
QString manualCallDayLabel(const QDateTime &day, const QDateTime &now);
bool sameCalendarDay(const QDateTime &a, const QDateTime &b);
// The entries not yet called.
int manualCallsToCall(const QList<DesktopManualCallEntry> &entries);

// Marks the reservation as called (with the server's time) or not (the time removed); nothing
// else of the document changes. Fails with the store's error, "not-found" for a missing one.
QCoro::Task<> setManualCallCompleted(docs::Firestore &firestore, base::BusinessPath business, QString reservationDocId,
                                     bool completed);

}  // namespace calendar::detail
