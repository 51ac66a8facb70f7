#pragma once

#include "features/reports/slots_final/overview/overview_models.h"

#include <QtWidgets/QWidget>

namespace core {
class AppContext;
}

namespace reports {

// The overview: statuses and revenue side by side, then the top employees, services and sold
// items (or, without any top list, the note on the older figures).
class OverviewReportView : public QWidget {
    Q_OBJECT
public:
    OverviewReportView(core::AppContext &context, OverviewModel model, QWidget *parent = nullptr);
};

}  // namespace reports
