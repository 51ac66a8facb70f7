/*
 * Reads and changes a store's stock, monthly reports, daily sales history and reservation sales in
 * Firestore. The two watch methods turn document snapshots into item and sale lists. Sales,
 * rollbacks, new items and quantity corrections run as transactions: the public method fixes
 * paths, keys and ids, and a body function reads the documents, has a plan computed from them and
 * buffers merge writes. Reads must come before writes in a body, and a refusal is thrown before
 * the first write, so a refused operation changes nothing.
 */
#include "features/magacin/magacin_repository.h"

#include "features/magacin/magacin_sale_plans.h"
#include "platform/desktop/clock.h"
#include "platform/docs/collection_reference.h"
#include "platform/docs/firestore.h"
#include "platform/docs/model/docs_error.h"
#include "platform/docs/model/value.h"
#include "shared/base/app_error.h"
#include "shared/base/business_docs.h"

#include <QtCore/QDebug>

#include <algorithm>

namespace magacin {

using namespace detail;

namespace {

// Does not return, so callers can go on as if the tested condition holds. Thrown inside a
// transaction body, it leaves the body before any write is buffered.
[[noreturn]] void refuse(const QString &message) { throw base::AppError::stateError(message); }

// A set without merge replaces the whole document. The writes here carry just the changed fields,
// so dropping this option would wipe, for instance, the other items in the stock document.
const docs::SetOptions kMerge{true};

docs::DocumentReference businessRef(docs::Firestore *fs, const core::StoreContext &store) {
    return fs->doc(store.businessPath);
}
// A store's whole stock sits in this one document, under the map "i". A sale of several items is
// therefore one stock write, and any two stock changes touch the same document.
docs::DocumentReference warehouseDocRef(docs::Firestore *fs, const core::StoreContext &store) {
    return businessRef(fs, store).collection(QStringLiteral("warehouse_items")).doc(QStringLiteral("main"));
}
docs::DocumentReference monthlyReportRef(docs::Firestore *fs, const core::StoreContext &store,
                                         const QString &monthKey) {
    return businessRef(fs, store).collection(QStringLiteral("sales_reports_monthly")).doc(monthKey);
}
docs::DocumentReference salesHistoryDayRef(docs::Firestore *fs, const core::StoreContext &store, const QString &dayId) {
    return businessRef(fs, store).collection(QStringLiteral("sales_history")).doc(dayId);
}

// Entries of "i" that are not maps are skipped. QVariantMap iterates in string order, so the keys
// "2" and "10" arrive as "10", "2"; sorting on the numeric id puts them right, and the stable sort
// keeps key order for equal ids.
QList<WarehouseItem> readWarehouseItems(const QVariantMap &data) {
    QList<WarehouseItem> items;
    const QVariantMap map = readNestedMap(data, {QStringLiteral("i")});
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        if (it.value().typeId() != QMetaType::QVariantMap) continue;
        items.push_back(WarehouseItem::fromCompactMap(it.key(), it.value().toMap()));
    }
    std::stable_sort(items.begin(), items.end(),
                     [](const WarehouseItem &a, const WarehouseItem &b) { return a.id < b.id; });
    return items;
}

// The map key is the sale id. Key and dayId are handed to the entry because a rollback needs both
// to find the sale again.
QList<MagacinSaleHistoryEntry> readSalesHistoryEntries(const QVariantMap &data, const QString &dayId) {
    QList<MagacinSaleHistoryEntry> out;
    const QVariantMap sales = readNestedMap(data, {QStringLiteral("sales")});
    for (auto it = sales.constBegin(); it != sales.constEnd(); ++it) {
        if (it.value().typeId() != QMetaType::QVariantMap) continue;
        out.push_back(MagacinSaleHistoryEntry::fromMap(it.value().toMap(), dayId, it.key()));
    }
    return out;
}

// ---- transaction bodies: each reads everything first, then buffers its writes ----

struct SaleRefs {
    docs::DocumentReference items;
    docs::DocumentReference monthly;
    docs::DocumentReference day;
    docs::DocumentReference reservation;
};

// Stock and month are read in full because the plan computes from their present figures; of the
// day document it needs only whether it exists. The parameters are values, so the coroutine owns
// what it uses across its awaits.
QCoro::Task<MagacinSaleResult> manualSaleInTransaction(docs::Transaction &t, SaleRefs refs, QList<PreparedLine> lines,
                                                       SaleKeys keys, QString saleId) {
    const docs::DocumentSnapshot items = co_await t.get(refs.items);
    const docs::DocumentSnapshot monthly = co_await t.get(refs.monthly);
    const docs::DocumentSnapshot day = co_await t.get(refs.day);
    const MagacinSaleWritePlan plan =
        buildManualSalePlan(lines, keys, saleId, items.data(), monthly.data(), day.exists());
    // The stock and month writes are lists of field paths and are expanded into nested maps first,
    // since a set takes a dotted key as a literal field name. The day write is passed on as built.
    t.set(refs.items, expandDotted(plan.warehouseWrite), kMerge);
    t.set(refs.monthly, expandDotted(plan.monthlyWrite), kMerge);
    t.set(refs.day, plan.dayWrite, kMerge);
    co_return plan.result;
}

// Differs from the manual sale in that the reservation is read and written in the same
// transaction, so stock, reports and the reservation change together or not at all.
QCoro::Task<MagacinSaleResult> reservationSaleInTransaction(docs::Transaction &t, SaleRefs refs,
                                                            QList<PreparedLine> lines, SaleKeys keys, QString saleId,
                                                            QString reservationId, QString reservationDocPath,
                                                            std::optional<QString> employeeId) {
    const docs::DocumentSnapshot items = co_await t.get(refs.items);
    const docs::DocumentSnapshot monthly = co_await t.get(refs.monthly);
    const docs::DocumentSnapshot reservation = co_await t.get(refs.reservation);
    const docs::DocumentSnapshot day = co_await t.get(refs.day);
    // Without this test the merge set below would create a reservation document that nobody
    // booked.
    if (!reservation.exists()) refuse(QStringLiteral("Rezervacija ne postoji."));
    const MagacinReservationSaleWritePlan plan =
        buildReservationSalePlan(lines, keys, saleId, reservationId, reservationDocPath, employeeId, items.data(),
                                 monthly.data(), reservation.data(), day.data(), day.exists());
    t.set(refs.items, expandDotted(plan.warehouseWrite), kMerge);
    t.set(refs.monthly, expandDotted(plan.monthlyWrite), kMerge);
    t.set(refs.reservation, expandDotted(plan.reservationWrite), kMerge);
    // A merge would mix the new entry with leftover fields of the old one, so the old entry is
    // deleted first; buffered writes apply in order. The update needs an existing day document.
    // The two-part FieldPath keeps the sale id as one segment even if it contains a dot.
    if (plan.replaceEntry) {
        const QList<QPair<docs::FieldPath, QVariant>> cleared{
            {docs::FieldPath{QStringLiteral("sales"), saleId}, docs::FieldValue::deleteField()}};
        t.update(refs.day, cleared);
    }
    t.set(refs.day, plan.dayWrite, kMerge);
    co_return plan.result;
}

// Undoes one manual sale. The day document is read first because its entry decides which month has
// to be corrected, and the other reads follow before anything is written.
QCoro::Task<void> manualRollbackInTransaction(docs::Transaction &t, docs::Firestore *fs, core::StoreContext store,
                                              QString dayId, QString saleId) {
    const docs::DocumentReference dayRef = salesHistoryDayRef(fs, store, dayId);
    const docs::DocumentSnapshot day = co_await t.get(dayRef);
    const QVariantMap entryMap = readNestedMap(day.data(), {QStringLiteral("sales"), saleId});
    if (entryMap.isEmpty()) refuse(QStringLiteral("Prodaja nije pronađena."));
    const MagacinSaleHistoryEntry entry = MagacinSaleHistoryEntry::fromMap(entryMap, dayId, saleId);
    // This keeps a sale from being undone twice, which would return its goods to stock a second
    // time. Reservation sales are turned away because their rollback must also update the
    // reservation.
    if (!entry.active || entry.type != MagacinSaleType::manual)
        refuse(QStringLiteral("Prodaja je već obrisana ili nije ručna prodaja."));
    const docs::DocumentReference itemsRef = warehouseDocRef(fs, store);
    // The month belongs to the entry, not to the present date: a sale from the end of one month
    // that is deleted in the next still corrects its own report.
    const docs::DocumentReference monthlyRef = monthlyReportRef(fs, store, rollbackMonthKey(entry));
    const docs::DocumentSnapshot items = co_await t.get(itemsRef);
    const docs::DocumentSnapshot monthly = co_await t.get(monthlyRef);
    const MagacinRollbackPlan plan = buildRollbackPlan(monthly.data(), entry, items.data());
    t.set(itemsRef, expandDotted(plan.warehouseWrite), kMerge);
    t.set(monthlyRef, expandDotted(plan.monthlyWrite), kMerge);
    t.set(dayRef, expandDotted(rollbackDayWrite(saleId)), kMerge);
}

// The days that hold the reservation's sales, as its summary names them.
QStringList summaryDayIds(const QVariantMap &summary) {
    // Combines the day list with the single latest day. A list of "a", " b ", "a" and a latest day
    // "c" give a, b, c. Dropping duplicates matters, because the caller would otherwise collect
    // the same sale twice and undo it twice.
    QStringList days;
    const QVariant list = summary.value(QStringLiteral("saleHistoryDayIds"));
    if (list.typeId() == QMetaType::QVariantList) {
        // Elements that are not strings, or are blank after trimming, are ignored and do not
        // become document ids.
        for (const QVariant &d : list.toList()) {
            const QString id = d.typeId() == QMetaType::QString ? d.toString().trimmed() : QString();
            if (!id.isEmpty() && !days.contains(id)) days << id;
        }
    }
    const QVariant latest = summary.value(QStringLiteral("saleHistoryDayId"));
    const QString latestId = latest.typeId() == QMetaType::QString ? latest.toString().trimmed() : QString();
    if (!latestId.isEmpty()) {
        if (!days.contains(latestId)) days << latestId;
        return days;
    }
    // Without a latest day the list is enough by itself. The guesses below are used when the
    // summary names no usable day.
    if (!days.isEmpty()) return days;
    // The summary's own timestamp is the better guess for the day of the sale; today is the last
    // resort. The caller still checks that the day really holds the entry.
    if (const auto u = docs::asTimestamp(summary.value(QStringLiteral("u"))))
        return {salesHistoryDayDocId(u->toDateTime())};
    return {salesHistoryDayDocId(platform::Clock::now())};
}

// Undoes a reservation's sale on the days its summary names. It runs in three stages: collect the
// active entries, read the stock and the months concerned, then compute the corrections in memory
// and write each document's result.
QCoro::Task<void> reservationRollbackInTransaction(docs::Transaction &t, docs::Firestore *fs, core::StoreContext store,
                                                   QString reservationDocPath, QString reservationId) {
    const docs::DocumentReference reservationRef = fs->doc(reservationDocPath);
    const docs::DocumentSnapshot reservation = co_await t.get(reservationRef);
    if (!reservation.exists()) refuse(QStringLiteral("Rezervacija ne postoji."));
    const QVariantMap summary = readNestedMap(reservation.data(), {QStringLiteral("sale")});
    const QVariant storedSaleId = summary.value(QStringLiteral("saleId"));
    QString saleId = storedSaleId.typeId() == QMetaType::QString ? storedSaleId.toString().trimmed() : QString();
    // The same derivation that sellItemsForReservation uses, so a summary without a stored id
    // still leads to an entry saved under the derived one.
    if (saleId.isEmpty()) saleId = reservationSaleDocId(reservationId);

    struct Found {
        docs::DocumentReference ref;
        MagacinSaleHistoryEntry entry;
    };
    QList<Found> found;
    // Tells the two refusals apart: no entry on any of the days means the sale was not found,
    // while entries that are all inactive or of another type count as already deleted.
    bool anyEntry = false;
    const QStringList dayIds = summaryDayIds(summary);
    for (const QString &dayId : dayIds) {
        const docs::DocumentReference dayRef = salesHistoryDayRef(fs, store, dayId);
        const docs::DocumentSnapshot day = co_await t.get(dayRef);
        const QVariantMap entryMap = readNestedMap(day.data(), {QStringLiteral("sales"), saleId});
        // A named day without the entry is passed over, so one outdated day id does not block the
        // rollback of the others.
        if (entryMap.isEmpty()) continue;
        anyEntry = true;
        const MagacinSaleHistoryEntry entry = MagacinSaleHistoryEntry::fromMap(entryMap, dayId, saleId);
        if (entry.active && entry.type == MagacinSaleType::reservation) found.push_back({dayRef, entry});
    }
    if (!anyEntry) refuse(QStringLiteral("Prodaja na rezervaciji nije pronađena."));
    if (found.isEmpty()) refuse(QStringLiteral("Prodaja na rezervaciji je već obrisana."));

    const docs::DocumentReference itemsRef = warehouseDocRef(fs, store);
    const docs::DocumentSnapshot itemsSnap = co_await t.get(itemsRef);
    // months and monthData run in parallel by index. Two days in March and one in April give two
    // months and two reads, and both March entries later work on the same data.
    QStringList months;
    QList<QVariantMap> monthData;
    for (const Found &f : found) {
        const QString month = rollbackMonthKey(f.entry);
        if (months.contains(month)) continue;
        const docs::DocumentReference monthlyRef = monthlyReportRef(fs, store, month);
        const docs::DocumentSnapshot monthly = co_await t.get(monthlyRef);
        months << month;
        monthData << monthly.data();
    }

    // Each day's share is undone against the figures the earlier ones left.
    QVariantMap items = itemsSnap.data();
    QVariantMap itemsWrite;
    QList<QVariantMap> monthWrites(months.size());
    // Say stock is 5 and the two days sold 2 and 3. The second step has to start from 7 to arrive
    // at 10; starting from the 5 that was read, it would arrive at 8 and lose the first
    // correction.
    for (const Found &f : found) {
        // The index is always found, because the loop above added the month of each found entry.
        const qsizetype m = months.indexOf(rollbackMonthKey(f.entry));
        const MagacinRollbackPlan plan = buildRollbackPlan(monthData[m], f.entry, items);
        const QVariantMap w = expandDotted(plan.warehouseWrite);
        const QVariantMap mw = expandDotted(plan.monthlyWrite);
        // items is the full running state that the next plan reads, while itemsWrite gathers just
        // the changed fields to be saved. The month data is split the same way.
        items = mergedInto(items, w);
        itemsWrite = mergedInto(itemsWrite, w);
        monthData[m] = mergedInto(monthData[m], mw);
        monthWrites[m] = mergedInto(monthWrites[m], mw);
    }
    t.set(itemsRef, itemsWrite, kMerge);
    for (qsizetype m = 0; m < months.size(); ++m) t.set(monthlyReportRef(fs, store, months[m]), monthWrites[m], kMerge);
    // Update replaces exactly the two named fields: the sale summary is removed, and the rest of
    // the reservation stays.
    t.update(reservationRef, QVariantMap{{QStringLiteral("sale"), docs::FieldValue::deleteField()},
                                         {QStringLiteral("updatedAt"), docs::FieldValue::serverTimestamp()}});
    for (const Found &f : found) t.set(f.ref, expandDotted(rollbackDayWrite(saleId)), kMerge);
}

// "ni" holds the last number given out. With ni at 7 the new item gets id 8 and key "8", and ni
// becomes 8. Reading and raising it in one transaction keeps two simultaneous creations from
// taking the same number.
QCoro::Task<WarehouseItem> createItemInTransaction(docs::Transaction &t, docs::DocumentReference itemsRef, QString name,
                                                   qint64 quantity, double priceBam) {
    const docs::DocumentSnapshot snap = co_await t.get(itemsRef);
    const QVariant ni = snap.data().value(QStringLiteral("ni"));
    // An absent or null counter is accepted, as is an integer or a double. Any other type stops
    // the creation, since a misread counter could yield a key already in use, and the merge would
    // then overwrite that item's fields.
    if (!docs::isAbsent(ni) && !docs::isNull(ni) && !docs::isInteger(ni) && !docs::isDouble(ni))
        throw base::AppError::plain(QStringLiteral("Pogrešan tip polja \"ni\": očekivan broj."));
    WarehouseItem item;
    item.id = nestedNumber(snap.data(), {QStringLiteral("ni")}) + 1;
    item.key = QString::number(item.id);
    item.name = name.trimmed();
    item.quantity = quantity;
    item.priceBam = priceBam;
    // Counter and item go into the same write, so neither can be saved without the other.
    t.set(itemsRef,
          QVariantMap{{QStringLiteral("ni"), QVariant::fromValue<qint64>(item.id)},
                      {QStringLiteral("u"), docs::FieldValue::serverTimestamp()},
                      {QStringLiteral("i"), QVariantMap{{item.key, item.toMap()}}}},
          kMerge);
    co_return item;
}

// For key "7" this builds i → 7 → n, q, p plus the time stamp "u". Merged into the document, it
// leaves other items alone, and also any further fields of item 7. The quantity is written as
// given; checks are up to the caller.
QVariantMap itemUpdateWrite(const QString &key, const QString &name, qint64 quantity, double priceBam) {
    const PlanWrites w{{{QStringLiteral("i"), key, QStringLiteral("n")}, name.trimmed()},
                       {{QStringLiteral("i"), key, QStringLiteral("q")}, QVariant::fromValue<qint64>(quantity)},
                       {{QStringLiteral("i"), key, QStringLiteral("p")}, QVariant::fromValue<double>(priceBam)},
                       {{QStringLiteral("u")}, docs::FieldValue::serverTimestamp()}};
    return expandDotted(w);
}

// Applies the user's change, not the typed total. If the form showed 10, the user typed 12 and
// sales have since lowered the stock to 7, the result is 7 + (12 - 10) = 9, so those sales are not
// lost.
QCoro::Task<void> updateItemInTransaction(docs::Transaction &t, docs::DocumentReference itemsRef, QString key,
                                          QString name, qint64 quantity, double priceBam, qint64 shownQuantity) {
    const docs::DocumentSnapshot snap = co_await t.get(itemsRef);
    const qint64 stored = nestedNumber(snap.data(), {QStringLiteral("i"), key, QStringLiteral("q")});
    const qint64 written = stored + (quantity - shownQuantity);
    // Shown 10, typed 2, but 5 now stored gives -3, which is refused before the write. The name
    // and price changes are then not saved either.
    if (written < 0) refuse(QStringLiteral("Ne možeš oduzeti više od trenutnog stanja."));
    t.set(itemsRef, itemUpdateWrite(key, name, written, priceBam), kMerge);
}

}  // namespace

namespace detail {

// Accepts a path only if it is a direct child of this store's reservation collection, and returns
// its last segment. The trailing slash in the prefix keeps a collection whose name merely begins
// the same from matching.
QString checkedReservationId(const core::StoreContext &store, const QString &reservationDocPath) {
    const QString prefix = base::BusinessDocs::reservationsCollection(store.parsedBusinessPath()) + QLatin1Char('/');
    const QString id = reservationDocPath.startsWith(prefix) ? reservationDocPath.mid(prefix.size()) : QString();
    // A further slash would point below the reservation, and "." and ".." are not valid document
    // ids. A path with the wrong prefix arrives here as an empty id and is refused by the same
    // test.
    if (store.businessPath.trimmed().isEmpty() || id.isEmpty() || id.contains(QLatin1Char('/')) ||
        id == QLatin1String(".") || id == QLatin1String(".."))
        refuse(QStringLiteral("Rezervacija ne pripada odabranoj lokaciji."));
    return id;
}

}  // namespace detail

// onItems must be callable, while onError may be empty. A document that cannot be read is reported
// through onError and skipped; the watch itself goes on, so a later good snapshot is delivered
// again.
docs::ListenerRegistration MagacinRepository::watchWarehouseItems(const core::StoreContext &store,
                                                                  ItemsListener onItems,
                                                                  WatchErrorListener onError) const {
    const docs::DocumentReference ref = warehouseDocRef(m_firestore, store);
    auto next = [onItems, onError](const docs::DocumentSnapshot &snap) {
        QList<WarehouseItem> items;
        try {
            items = readWarehouseItems(snap.data());
        } catch (const std::exception &e) {
            qDebug().noquote() << "warehouse items unreadable:" << base::AppError::messageOf(e);
            if (onError) onError(base::AppError::messageOf(e));
            return;
        }
        // Called outside the try block, so an exception from the receiver is not mistaken for
        // unreadable data.
        onItems(items);
    };
    auto error = [onError](const docs::DocsError &e) {
        if (onError) onError(e.message());
    };
    return ref.addSnapshotListener(std::move(next), std::move(error));
}

// The day is fixed when the watch starts and does not move at midnight. A caller that wants the
// new day has to call this again, as MagacinPage::watchToday does.
docs::ListenerRegistration MagacinRepository::watchManualSalesHistory(const core::StoreContext &store,
                                                                      SalesListener onSales,
                                                                      WatchErrorListener onError) const {
    const QString dayId = salesHistoryDayDocId(platform::Clock::now());
    const docs::DocumentReference ref = salesHistoryDayRef(m_firestore, store, dayId);
    auto next = [onSales, onError](const docs::DocumentSnapshot &snap) {
        QList<MagacinSaleHistoryEntry> kept;
        try {
            // Reservation sales share the day document with manual ones, and inactive entries
            // remain readable in it, so both are filtered out here.
            for (const MagacinSaleHistoryEntry &e : readSalesHistoryEntries(snap.data(), snap.id()))
                if (e.active && e.type == MagacinSaleType::manual) kept.push_back(e);
        } catch (const std::exception &e) {
            qDebug().noquote() << "sales history unreadable:" << base::AppError::messageOf(e);
            if (onError) onError(base::AppError::messageOf(e));
            return;
        }
        // Newest first. Sales with the same time keep the order of their ids, so the list does not
        // jump between snapshots.
        std::stable_sort(
            kept.begin(), kept.end(),
            [](const MagacinSaleHistoryEntry &a, const MagacinSaleHistoryEntry &b) { return a.soldAt > b.soldAt; });
        onSales(kept);
    };
    auto error = [onError](const docs::DocsError &e) {
        if (onError) onError(e.message());
    };
    return ref.addSnapshotListener(std::move(next), std::move(error));
}

QCoro::Task<WarehouseItem> MagacinRepository::createWarehouseItem(core::StoreContext store, QString name,
                                                                  qint64 quantity, double priceBam) const {
    // The pointer is copied before the first suspension, and the rest works on parameters and
    // locals. The repository object may therefore be gone by the time the transaction ends. The
    // methods below do the same.
    docs::Firestore *fs = m_firestore;
    const docs::DocumentReference itemsRef = warehouseDocRef(fs, store);
    // The lambda captures by value and hands copies to the body coroutine, so the body can be run
    // again with the same input if the transaction is retried.
    auto body = [itemsRef, name, quantity, priceBam](docs::Transaction &t) {
        return createItemInTransaction(t, itemsRef, name, quantity, priceBam);
    };
    const WarehouseItem item = co_await fs->runTransaction(std::move(body));
    co_return item;
}

// With shownQuantity the quantity counts as a correction relative to what the user saw; without
// it, as the new absolute stock.
QCoro::Task<> MagacinRepository::updateWarehouseItem(core::StoreContext store, QString key, QString name,
                                                     qint64 quantity, double priceBam,
                                                     std::optional<qint64> shownQuantity) const {
    docs::Firestore *fs = m_firestore;
    const docs::DocumentReference itemsRef = warehouseDocRef(fs, store);
    if (!shownQuantity) {
        const QVariantMap write = itemUpdateWrite(key, name, quantity, priceBam);
        // Nothing is read here, so the given quantity replaces whatever is stored, including
        // changes made since the caller last looked.
        co_await itemsRef.set(write, kMerge);
        co_return;
    }
    const qint64 shown = *shownQuantity;
    auto body = [itemsRef, key, name, quantity, priceBam, shown](docs::Transaction &t) {
        return updateItemInTransaction(t, itemsRef, key, name, quantity, priceBam, shown);
    };
    co_await fs->runTransaction(std::move(body));
}

// Lines are prepared before the transaction, so input that cannot be prepared fails without
// touching the store. Month and day keys come from soldAt, which keeps a sale confirmed just
// before midnight on its own day even if the commit comes later.
QCoro::Task<MagacinSaleResult> MagacinRepository::sellItems(core::StoreContext store,
                                                            MagacinSellRequest request) const {
    docs::Firestore *fs = m_firestore;
    const QList<PreparedLine> lines = prepareLines(request.lines);
    const SaleKeys keys = SaleKeys::of(request.soldAt);
    // The collection "_" serves only to obtain a generated id; doc() does not create a document.
    // Drawing the id outside the body means a retried transaction writes the same sale and not a
    // second one.
    const QString saleId = businessRef(fs, store).collection(QStringLiteral("_")).doc().id();
    SaleRefs refs;
    refs.items = warehouseDocRef(fs, store);
    refs.monthly = monthlyReportRef(fs, store, keys.monthKey);
    refs.day = salesHistoryDayRef(fs, store, keys.dayId);
    auto body = [refs, lines, keys, saleId](docs::Transaction &t) {
        return manualSaleInTransaction(t, refs, lines, keys, saleId);
    };
    const MagacinSaleResult result = co_await fs->runTransaction(std::move(body));
    co_return result;
}

// The reservation path is checked against the store before any reference is built from it, so a
// sale cannot be booked on another store's reservation.
QCoro::Task<MagacinSaleResult> MagacinRepository::sellItemsForReservation(core::StoreContext store,
                                                                          MagacinSellRequest request,
                                                                          QString reservationDocPath) const {
    docs::Firestore *fs = m_firestore;
    const QList<PreparedLine> lines = prepareLines(request.lines);
    const QString pathId = checkedReservationId(store, reservationDocPath);
    const SaleKeys keys = SaleKeys::of(request.soldAt);
    const QString reservationId = request.reservationId.value_or(pathId);
    // The sale id is derived from the reservation and not generated. Selling again for the same
    // reservation on the same day therefore meets the existing entry, which the plan can mark for
    // replacement.
    const QString saleId = reservationSaleDocId(reservationId);
    SaleRefs refs;
    refs.items = warehouseDocRef(fs, store);
    refs.monthly = monthlyReportRef(fs, store, keys.monthKey);
    refs.day = salesHistoryDayRef(fs, store, keys.dayId);
    refs.reservation = fs->doc(reservationDocPath);
    const std::optional<QString> employeeId = request.employeeId;
    auto body = [refs, lines, keys, saleId, reservationId, reservationDocPath, employeeId](docs::Transaction &t) {
        return reservationSaleInTransaction(t, refs, lines, keys, saleId, reservationId, reservationDocPath,
                                            employeeId);
    };
    const MagacinSaleResult result = co_await fs->runTransaction(std::move(body));
    co_return result;
}

// The caller supplies just day and sale id; amounts and lines are read from the stored entry
// inside the transaction, so an outdated list on screen cannot distort the rollback.
QCoro::Task<> MagacinRepository::deleteManualSale(core::StoreContext store, QString dayId, QString saleId) const {
    docs::Firestore *fs = m_firestore;
    auto body = [fs, store, dayId, saleId](docs::Transaction &t) {
        return manualRollbackInTransaction(t, fs, store, dayId, saleId);
    };
    co_await fs->runTransaction(std::move(body));
}

QCoro::Task<> MagacinRepository::deleteReservationSale(core::StoreContext store, QString reservationDocPath) const {
    docs::Firestore *fs = m_firestore;
    // The check throws before the transaction starts. The id it returns is needed further on, when
    // the reservation's summary has no sale id of its own.
    const QString reservationId = checkedReservationId(store, reservationDocPath);
    auto body = [fs, store, reservationDocPath, reservationId](docs::Transaction &t) {
        return reservationRollbackInTransaction(t, fs, store, reservationDocPath, reservationId);
    };
    co_await fs->runTransaction(std::move(body));
}

}  // namespace magacin
