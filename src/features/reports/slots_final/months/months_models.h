#pragma once

// The months section: the picked months (earliest first) with their outcomes and takings, and
// the sums over them.

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/QVariantMap>

#include <optional>

namespace reports {

struct MonthRow {
    QString ym;
    qint64 total = 0, done = 0, cancelled = 0, noShow = 0, denied = 0;
    double revenueDone = 0;
    static std::optional<MonthRow> fromAny(const QVariant &value);
};

struct MonthsSectionData {
    QList<MonthRow> rows;
    // The section itself, or a map that holds it under "months".
    static MonthsSectionData fromAny(const QVariantMap &map);

    qint64 grandTotal() const;
    qint64 grandDone() const;
    qint64 grandCancelled() const;
    qint64 grandNoShow() const;
    qint64 grandDenied() const;
    double grandRevenueDone() const;
    bool isEmpty() const { return rows.isEmpty(); }
};

// "1 234 567.50 KM", "1 000 KM".
QString fmtKm(double amount);
// The month labels ("2025-03" -> "03.25") are fmtYm of the report formatters.

}  // namespace reports
