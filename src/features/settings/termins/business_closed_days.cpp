/*
 * Lists, adds and removes closed days, which are stored as one copy per employee inside a single
 * document. Listing folds the copies back into one row per date key. Adding and removing each run
 * in a transaction that reads the document, takes the employee ids from that read and sends one
 * update made of separate field paths, so the employees' other fields stay untouched.
 */
#include "features/settings/termins/business_closed_days.h"

#include "platform/docs/document_snapshot.h"
#include "platform/docs/firestore.h"
#include "platform/docs/model/value.h"
#include "platform/docs/transaction.h"
#include "shared/base/app_error.h"
#include "shared/base/value_readers.h"

#include <QtCore/QDateTime>
#include <QtCore/QSet>

#include <algorithm>

namespace settings::detail {

namespace {

// A missing value or one of another type becomes an empty map, so nested lookups can be chained
// without a check at each level.
QVariantMap mapOrEmpty(const QVariant &v) { return base::asMap(v).value_or(QVariantMap{}); }

bool isClosedType(const QVariant &entry) {
    const auto m = base::asMap(entry);
    return m && base::textForm(m->value(QStringLiteral("type"))) == QLatin1String("closed");
}

using Fields = QList<QPair<docs::FieldPath, QVariant>>;

// Firestore may run a transaction body again after a conflict, so every decision here rests on the
// document read in this run. The reference and the key are taken by value because they must
// outlive the suspension at co_await.
QCoro::Task<> removeStep(docs::Transaction &transaction, docs::DocumentReference ref, QString key) {
    const docs::DocumentSnapshot snap = co_await transaction.get(ref);
    if (!snap.exists()) co_return;
    const QVariantMap data = snap.data();
    const QStringList ids = loadEmpIdsFromSnap(data);
    if (ids.isEmpty()) co_return;
    const QVariantMap emps = mapOrEmpty(data.value(QStringLiteral("emps")));
    Fields fields;
    for (const QString &id : ids) {
        const QVariantMap vacations = mapOrEmpty(mapOrEmpty(emps.value(id)).value(QStringLiteral("vacationsMap")));
        // Only the closed day goes: a day off of another kind under the same date stays.
        if (isClosedType(vacations.value(key)))
            fields.append({docs::FieldPath{QStringLiteral("emps"), id, QStringLiteral("vacationsMap"), key},
                           docs::FieldValue::deleteField()});
        // Stamped for each employee in the document, including one that held no closed entry under
        // the key.
        fields.append({docs::FieldPath{QStringLiteral("emps"), id, QStringLiteral("updatedAt")},
                       docs::FieldValue::serverTimestamp()});
    }
    fields.append({docs::FieldPath{QStringLiteral("updatedAt")}, docs::FieldValue::serverTimestamp()});
    transaction.update(ref, fields);
}

// Unlike the removal, this throws when there is nobody to write to. A silent return would let the
// screen report a day as added although nothing was stored.
QCoro::Task<> applyStep(docs::Transaction &transaction, docs::DocumentReference ref, QDate day, QString reason) {
    const docs::DocumentSnapshot snap = co_await transaction.get(ref);
    if (!snap.exists()) throw base::AppError::exception(QStringLiteral("employees/list ne postoji."));
    const QStringList ids = loadEmpIdsFromSnap(snap.data());
    if (ids.isEmpty()) throw base::AppError::exception(QStringLiteral("Nema emps u employees/list dokumentu."));
    const QString key = dateKey(day);
    const QVariantMap entry = closedDayEntry(day, reason);
    Fields fields;
    for (const QString &id : ids) {
        // Each path segment is passed on its own, so the date key names one field: emps, then the
        // id, then vacationsMap, then "2026-03-08".
        fields.append({docs::FieldPath{QStringLiteral("emps"), id, QStringLiteral("vacationsMap"), key}, entry});
        fields.append({docs::FieldPath{QStringLiteral("emps"), id, QStringLiteral("updatedAt")},
                       docs::FieldValue::serverTimestamp()});
    }
    fields.append({docs::FieldPath{QStringLiteral("updatedAt")}, docs::FieldValue::serverTimestamp()});
    transaction.update(ref, fields);
}

}  // namespace

// QVariantMap iterates in key order, so the employee with the lowest id supplies the reason. If
// "a" holds "Holiday" and "b" holds "Renovation" under "2026-03-08", the result is one row with
// "Holiday".
QList<ClosedDayItem> extractClosedDays(const QVariantMap &data) {
    QList<ClosedDayItem> out;
    QSet<QString> seen;
    const QVariantMap emps = mapOrEmpty(data.value(QStringLiteral("emps")));
    for (auto e = emps.cbegin(); e != emps.cend(); ++e) {
        const auto employee = base::asMap(e.value());
        if (!employee) continue;
        const auto vacations = base::asMap(employee->value(QStringLiteral("vacationsMap")));
        if (!vacations) continue;
        for (auto v = vacations->cbegin(); v != vacations->cend(); ++v) {
            if (!isClosedType(v.value()) || seen.contains(v.key())) continue;
            seen.insert(v.key());
            const QVariant reason = v.value().toMap().value(QStringLiteral("reason"));
            out.append({v.key(), base::isNone(reason) ? QString() : base::textForm(reason), parseKeyToDate(v.key())});
        }
    }
    std::stable_sort(out.begin(), out.end(), [](const ClosedDayItem &a, const ClosedDayItem &b) {
        if (a.day && b.day) return *a.day < *b.day;
        // Two dated rows were settled above, so a difference here means that exactly one has a
        // date, and that one goes first. Two undated rows fall through to the key.
        if (a.day != b.day) return a.day.has_value();
        return a.key < b.key;
    });
    return out;
}

std::optional<QDate> parseKeyToDate(const QString &key) {
    const QStringList parts = key.split(QLatin1Char('-'));
    if (parts.size() != 3) return std::nullopt;
    qint64 n[3];
    for (int i = 0; i < 3; ++i) {
        const auto v = base::parseIntegerText(parts[i]);
        // The bound lets the casts to int below keep the exact value.
        if (!v || *v < -1000000 || *v > 1000000) return std::nullopt;
        n[i] = *v;
    }
    // Counting on from 1 January makes the parts carry over: "2026-14-01" is 13 months later, 1
    // February 2027, and "2026-02-30" is 1 February plus 29 days, 2 March 2026.
    const QDate date = QDate(int(n[0]), 1, 1).addMonths(int(n[1] - 1)).addDays(n[2] - 1);
    // QDate has no year 0, so a key with that year ends here.
    if (!date.isValid()) return std::nullopt;
    return date;
}

// The padding matters because the key is compared as text: "2026-3-8" and "2026-03-08" are two
// different map keys for the same day.
QString dateKey(const QDate &day) {
    return QString::number(day.year()) + QLatin1Char('-') +
           QStringLiteral("%1").arg(day.month(), 2, 10, QLatin1Char('0')) + QLatin1Char('-') +
           QStringLiteral("%1").arg(day.day(), 2, 10, QLatin1Char('0'));
}

QString fmtDate(const QDate &day) {
    return QStringLiteral("%1.%2.%3")
        .arg(day.day(), 2, 10, QLatin1Char('0'))
        .arg(day.month(), 2, 10, QLatin1Char('0'))
        .arg(day.year());
}

QStringList loadEmpIdsFromSnap(const QVariantMap &data) {
    const auto emps = base::asMap(data.value(QStringLiteral("emps")));
    return emps ? emps->keys() : QStringList{};
}

QVariantMap closedDayEntry(const QDate &day, const QString &reason) {
    // Local time applies when no zone is given. At UTC+1, 8 March 2026 is stored as 7 March 23:00
    // UTC, so the listing goes by the key and not by this instant.
    const QDateTime midnight(day, QTime(0, 0));
    return {{QStringLiteral("type"), QStringLiteral("closed")},
            {QStringLiteral("reason"), reason},
            {QStringLiteral("date"), QVariant::fromValue(docs::Timestamp::fromMillis(midnight.toMSecsSinceEpoch()))},
            {QStringLiteral("createdAt"), docs::FieldValue::serverTimestamp()}};
}

QCoro::Task<> applyClosedDayToAllEmployees(docs::Firestore &firestore, docs::DocumentReference ref, QDate day,
                                           QString reason) {
    // The lambda keeps its own copies and hands fresh ones to the step on each call, so a repeated
    // run starts from the same arguments.
    auto body = [ref, day, reason](docs::Transaction &t) { return applyStep(t, ref, day, reason); };
    co_await firestore.runTransaction(std::move(body));
}

QCoro::Task<> removeClosedDayFromAllEmployeesByKey(docs::Firestore &firestore, docs::DocumentReference ref,
                                                   QString key) {
    auto body = [ref, key](docs::Transaction &t) { return removeStep(t, ref, key); };
    co_await firestore.runTransaction(std::move(body));
}

}  // namespace settings::detail
