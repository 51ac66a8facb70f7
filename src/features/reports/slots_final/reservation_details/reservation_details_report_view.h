#pragma once

#include "features/reports/slots_final/reservation_details/reservation_details_models.h"

#include <QtWidgets/QFrame>
#include <QtWidgets/QWidget>

namespace core {
class AppContext;
}

namespace reports {

namespace detail {

class ReportTableCanvas;

// One employee's reservations: a table when the card is 760 or wider, else tiles.
class EmployeeReservationsCard : public QFrame {
    Q_OBJECT
public:
    explicit EmployeeReservationsCard(const ReservationDetailsEmployee &employee, QWidget *parent = nullptr);
    static constexpr int kTableWidth = 760;
    bool showsTable() const;
    ReportTableCanvas *table() const { return m_table; }
    ReportTableCanvas *tiles() const { return m_tiles; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    ReportTableCanvas *m_table;
    ReportTableCanvas *m_tiles;
    bool m_showsTable = true;
};

}  // namespace detail

// The reservation details: one card per employee, in the section's order.
class ReservationDetailsReportView : public QWidget {
    Q_OBJECT
public:
    ReservationDetailsReportView(core::AppContext &context, ReservationDetailsReport report, QWidget *parent = nullptr);
};

}  // namespace reports
