#pragma once

#include "features/reports/slots_final/reservations/reservations_models.h"

#include <QtWidgets/QWidget>

namespace core {
class AppContext;
}

namespace reports {

// The reservations report: statuses and durations, the trend by day, the weekly heat map, the
// problem days and the note on what the figures leave out.
class ReservationsReportView : public QWidget {
    Q_OBJECT
public:
    ReservationsReportView(core::AppContext &context, ReservationsModel model, QWidget *parent = nullptr);
};

}  // namespace reports
