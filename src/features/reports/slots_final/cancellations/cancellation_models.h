#pragma once

// The cancellations section: totals, reason rows grouped under the status labels of the report,
// days, and the employee / service category / reason tree of the breakdown rows. The page and
// the export read the same model.

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/QVariantMap>

#include <optional>

namespace reports {

struct CancellationReasonRow {
    QString reason = QStringLiteral("Bez razloga");
    QString cancelledBy = QStringLiteral("unknown");
    qint64 count = 0;
    double totalPrice = 0;

    static std::optional<CancellationReasonRow> fromAny(const QVariant &value);
    // The label the row is shown under.
    QString displayReason() const;
};

struct CancellationBreakdownRow {
    QString employeeId = QStringLiteral("unknown");
    QString employeeName = QStringLiteral("Bez radnika");
    QString categoryId = QStringLiteral("uncategorized");
    QString categoryName = QStringLiteral("Bez kategorije");
    QString reason = QStringLiteral("Bez razloga");
    qint64 count = 0;
    double totalPrice = 0;

    static std::optional<CancellationBreakdownRow> fromAny(const QVariant &value);
};

struct CancellationDayRow {
    QString day;
    qint64 totalReservations = 0, cancelled = 0, noShow = 0, affected = 0;
    qint64 duplicateBooking = 0, unexpected = 0, employeeUnavailable = 0, otherReason = 0, cancelledByClient = 0,
           withoutReason = 0;
    double duplicateBookingTotalPrice = 0, unexpectedTotalPrice = 0, employeeUnavailableTotalPrice = 0,
           otherReasonTotalPrice = 0, cancelledByClientTotalPrice = 0, withoutReasonTotalPrice = 0;
    double cancelledTotalPrice = 0, noShowTotalPrice = 0, affectedTotalPrice = 0;

    static std::optional<CancellationDayRow> fromAny(const QVariant &value);
    // The day's figures under one of the seven status labels; 0 for any other label.
    qint64 countForReason(const QString &label) const;
    double priceForReason(const QString &label) const;
};

struct CancellationStatusRow {
    QString label;
    qint64 count = 0;
    double totalPrice = 0;
};

struct CancellationCategoryGroup {
    QString categoryId;
    QString categoryName;
    QList<CancellationStatusRow> reasons;

    double totalPrice() const;
    qint64 count() const;
};

struct CancellationEmployeeGroup {
    QString employeeId;
    QString employeeName;
    QList<CancellationCategoryGroup> categories;

    double totalPrice() const;
    qint64 count() const;
};

struct CancellationReportModel {
    qint64 totalReservations = 0, cancelled = 0, noShow = 0, affected = 0;
    double cancelledTotalPrice = 0, noShowTotalPrice = 0, affectedTotalPrice = 0;
    QList<CancellationReasonRow> reasons;
    QList<CancellationDayRow> byDay;
    QList<CancellationBreakdownRow> breakdown;

    static CancellationReportModel fromAny(const QVariantMap &section);

    // The reason rows summed under the fixed labels, "No-show" from the summary when it has any.
    QList<CancellationStatusRow> statusRows() const;
    // The breakdown as employee -> category -> reason, each level by value, largest first.
    QList<CancellationEmployeeGroup> employeeGroups() const;

    // The seven labels in their order ("No-show" .. "Bez razloga").
    static const QList<QString> &statusLabels();
};

// The label of a reason and who cancelled ("client" -> "Otkazao klijent").
QString displayReason(const QString &reason, const QString &cancelledBy);
// "1.500,00": two decimals, digits grouped by ".", "," before the decimals.
QString formatCancellationAmount(double value);
// "2025-03-07" -> "07.03.25" from the last two characters of the year.
QString formatCancellationDay(const QString &day);

}  // namespace reports
