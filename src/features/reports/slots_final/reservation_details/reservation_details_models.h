#pragma once

// The reservation details section: employee by employee, the reservations the server selected
// for the period and the money filter's statuses, in the section's order.

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/QVariantMap>

namespace reports {

struct ReservationDetailsService {
    QString name;
    static ReservationDetailsService fromAny(const QVariantMap &map);
};

struct ReservationDetailsRow {
    QString date;
    QString time;
    QString clientName;
    QList<ReservationDetailsService> services;
    double totalPrice = 0;
    QString status;
    QString cancelReason;

    static ReservationDetailsRow fromAny(const QVariantMap &map);
    // The services' names joined by ", "; "Bez usluge" without services.
    QString servicesLabel() const;
};

struct ReservationDetailsEmployee {
    QString employeeName;
    double totalPrice = 0;
    QList<ReservationDetailsRow> reservations;

    static ReservationDetailsEmployee fromAny(const QVariantMap &map);
};

struct ReservationDetailsReport {
    QList<ReservationDetailsEmployee> employees;

    // A map is read; anything else reads as an empty report.
    static ReservationDetailsReport fromAny(const QVariant &value);
};

// The status chip of a row: its text and which colour family it takes.
enum class ReservationStatusTone { done, cancelled, noShow, denied, other };
struct ReservationStatusChip {
    QString label;
    ReservationStatusTone tone = ReservationStatusTone::other;
};
ReservationStatusChip reservationStatusChip(const QString &status, const QString &cancelReason);

// "2025-03-07" -> "07.03.2025."; other texts unchanged.
QString fmtDetailsDate(const QString &date);
// "35.00 KM".
QString fmtDetailsMoney(double amount);

}  // namespace reports
