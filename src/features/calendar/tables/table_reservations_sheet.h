#pragma once

// The bottom sheet of one table's reservations on the chosen day, as they stood when the table
// was tapped: a header with the table, zone, date and id, then one card per reservation in
// start order. A card's copy button puts the guest's phone on the clipboard.

#include "features/calendar/tables/tables_dashboard_controller.h"

#include <QtWidgets/QFrame>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

namespace calendar {

namespace tables_dashboard {

class ReservationCard : public QFrame {
    Q_OBJECT
public:
    explicit ReservationCard(const ReservationVm &reservation, QWidget *parent = nullptr);
    const ReservationVm &reservation() const { return m_reservation; }

private:
    ReservationVm m_reservation;
};

class TableReservationsSheetView : public QWidget {
    Q_OBJECT
public:
    TableReservationsSheetView(const QDate &day, const QString &tableId, const std::optional<QString> &tableLabel,
                               const QString &zoneName, QList<ReservationVm> reservations, QWidget *parent = nullptr);
};

}  // namespace tables_dashboard

class TableReservationsSheet {
public:
    // Opens the sheet over `context` and completes when it is closed.
    static QCoro::Task<> show(QWidget *context, QDate day, QList<ReservationVm> reservations, QString tableId,
                              std::optional<QString> tableLabel, QString zoneName);
};

}  // namespace calendar
