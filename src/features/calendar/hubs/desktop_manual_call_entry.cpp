/*
 * Picks the reservations that need a telephone call and turns each into an entry for the calls
 * list. Selection has two stages: a test on the document alone, then one on its earliest block,
 * which must lie on the target day. DesktopHubLists runs the stages separately so that it can keep
 * the results per document, while manualCallEntries runs them in one go. The last function writes
 * the "called" mark back to the reservation.
 */
#include "features/calendar/hubs/desktop_manual_call_entry.h"

#include "features/calendar/common/manual_call_rules.h"
#include "platform/docs/document_reference.h"
#include "platform/docs/firestore.h"
#include "platform/docs/model/value.h"
#include "shared/base/business_docs.h"

#include <QtCore/QHash>
#include <QtCore/QSet>

#include <algorithm>

namespace calendar::detail {

namespace {

// Only a real boolean counts: a missing field, the number 1 or the text "true" all read as false.
bool isTrue(const QVariant &v) { return v.typeId() == QMetaType::Bool && v.toBool(); }

// The first of the keys holding a non-blank value, as trimmed text.
QString firstText(const QVariantMap &data, std::initializer_list<const char *> keys) {
    // The order of the keys is their priority. With "clientPhone" holding only spaces and "phone"
    // holding " 123 ", the result is "123"; maps and lists are passed over, and with no match the
    // text is empty.
    for (const char *key : keys) {
        const QVariant v = data.value(QLatin1String(key));
        if (!v.isValid() || v.isNull() || v.typeId() == QMetaType::QVariantMap || v.typeId() == QMetaType::QVariantList)
            continue;
        const QString text = v.toString().trimmed();
        if (!text.isEmpty()) return text;
    }
    return {};
}

QString servicesTextOf(const QVariantMap &data, const ReservationBlock &block) {
    QStringList names;
    QSet<QString> seen;
    // Names are trimmed and repeats dropped in the document's order, so "Cut", "Cut " and "Color"
    // become "Cut, Color". A repeated name is compared exactly, including its case.
    for (const QVariant &item : data.value(QStringLiteral("services")).toList()) {
        if (item.typeId() != QMetaType::QVariantMap) continue;
        const QString name = item.toMap().value(QStringLiteral("name")).toString().trimmed();
        if (name.isEmpty() || seen.contains(name)) continue;
        seen.insert(name);
        names << name;
    }
    // The block's own names serve only when the document yields none; they are taken as they are,
    // with blanks left out but no trimming or removal of repeats.
    if (names.isEmpty()) {
        for (const QString &n : block.serviceNames)
            if (!n.trimmed().isEmpty()) names << n;
    }
    return names.join(QStringLiteral(", "));
}

}  // namespace

// Looks only at the document and not at the date or the blocks, so the answer can be kept for as
// long as the document's data stays the same.
bool isManualCallCandidate(const GlobalReservationDoc &doc) {
    const QString status = doc.status.trimmed().toLower();
    if (status != QLatin1String("pending") && status != QLatin1String("confirmed")) return false;
    const QVariantMap &data = doc.data;
    if (isTrue(data.value(QStringLiteral("consultation")))) return false;
    if (isTrue(data.value(QStringLiteral("serviceOnDemand")))) return false;
    return shouldShowInManualCalls(data);
}

std::optional<DesktopManualCallEntry> manualCallEntryOf(const GlobalReservationDoc &doc, const ReservationBlock &first,
                                                        const QDate &target) {
    // Only the earliest block decides: a reservation that starts the day before the target is left
    // out even if a later block of it falls on the target.
    if (first.start.date() != target) return std::nullopt;
    if (first.clientLine.trimmed().toUpper() == QLatin1String("BLOCK")) return std::nullopt;
    const QString client = first.clientLine.trimmed();
    const QVariantMap &data = doc.data;
    // The values follow the order of the struct's members, so a new member must be added in the
    // same place here. The block is copied, which frees the entry from the listener's list.
    return DesktopManualCallEntry{first,
                                  client.isEmpty() ? QStringLiteral("Klijent") : client,
                                  firstText(data, {"clientPhone", "phone", "clientMobile"}),
                                  servicesTextOf(data, first),
                                  first.employeeName.trimmed(),
                                  isTrue(data.value(QStringLiteral("manualCallCompleted")))};
}

QHash<QString, const ReservationBlock *> earliestBlocks(const QList<ReservationBlock> &blocks) {
    // Blocks come by start: a document's first block is its earliest, the first of equal starts.
    QHash<QString, const ReservationBlock *> earliest;
    // The map stores addresses of the list's elements, so the list must stay alive and unchanged
    // while the result is used.
    earliest.reserve(blocks.size());
    for (const ReservationBlock &b : blocks) {
        const auto it = earliest.find(b.docId);
        // The strict comparison keeps the block met first among equal starts, and it still finds
        // the earliest one if the list is not in order.
        if (it == earliest.end()) earliest.insert(b.docId, &b);
        else if (b.start < (*it)->start) *it = &b;
    }
    return earliest;
}

void sortManualCalls(QList<DesktopManualCallEntry> &entries) {
    // A stable sort leaves calls with the same start in the order of the documents, so rows do not
    // swap places between refreshes.
    std::stable_sort(
        entries.begin(), entries.end(),
        [](const DesktopManualCallEntry &a, const DesktopManualCallEntry &b) { return a.block.start < b.block.start; });
}

QList<DesktopManualCallEntry> manualCallEntries(const QList<GlobalReservationDoc> &docs,
                                                const QList<ReservationBlock> &blocks, const QDateTime &now) {
    const QDate target = manualCallTargetDay(now);
    const QHash<QString, const ReservationBlock *> earliest = earliestBlocks(blocks);
    QList<DesktopManualCallEntry> out;
    for (const GlobalReservationDoc &doc : docs) {
        if (!isManualCallCandidate(doc)) continue;
        const ReservationBlock *first = earliest.value(doc.id);
        // A candidate with no block in the list has no time to call for and is left out.
        if (!first) continue;
        if (auto entry = manualCallEntryOf(doc, *first, target)) out.append(std::move(*entry));
    }
    sortManualCalls(out);
    return out;
}

bool sameCalendarDay(const QDateTime &a, const QDateTime &b) { return a.date() == b.date(); }

QString manualCallDayLabel(const QDateTime &day, const QDateTime &now) {
    // With today at 7 March 2025, the next day reads "Sutra · 08.03.2025." and 10 March only
    // "10.03.2025.".
    const QString date = day.toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char('.');
    const QString sep = QString::fromUtf8(" \u00B7 ");
    if (day.date() == now.date()) return QStringLiteral("Danas") + sep + date;
    if (day.date() == now.date().addDays(1)) return QStringLiteral("Sutra") + sep + date;
    return date;
}

int manualCallsToCall(const QList<DesktopManualCallEntry> &entries) {
    return int(
        std::count_if(entries.cbegin(), entries.cend(), [](const DesktopManualCallEntry &e) { return !e.completed; }));
}

// The path and the id are taken by value so that they last across the wait; the store is a
// reference and has to outlive the write.
QCoro::Task<> setManualCallCompleted(docs::Firestore &firestore, base::BusinessPath business, QString reservationDocId,
                                     bool completed) {
    const docs::DocumentReference ref = firestore.doc(base::BusinessDocs::reservation(business, reservationDocId));
    // Both fields go in one update, so the mark and its time cannot drift apart: setting writes
    // true with the server's time, clearing writes false and removes the time field.
    const QVariantMap fields{{QStringLiteral("manualCallCompleted"), completed},
                             {QStringLiteral("manualCallCompletedAt"),
                              completed ? docs::FieldValue::serverTimestamp() : docs::FieldValue::deleteField()}};
    auto writing = ref.update(fields);
    co_await std::move(writing);
}

}  // namespace calendar::detail
