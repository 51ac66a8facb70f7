#pragma once

#include "features/reports/slots_final/months/months_models.h"

#include <QtWidgets/QWidget>

#include <optional>

namespace core {
class AppContext;
}

namespace reports {

// The months report: the totals over the picked months, one card per month and a note.
class ReportsMonthsPage : public QWidget {
    Q_OBJECT
public:
    ReportsMonthsPage(core::AppContext &context, const std::optional<QVariantMap> &months, QWidget *parent = nullptr);
};

}  // namespace reports
