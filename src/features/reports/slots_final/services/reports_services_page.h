#pragma once

#include "features/reports/reports_request.h"
#include "features/reports/slots_final/services/services_models.h"

#include <QtCore/QHash>
#include <QtWidgets/QWidget>

namespace core {
class AppContext;
}

namespace reports {

// The services report: the grand total and one card per service with its days on demand.
// `expansion` keeps the open day tables (the details page's map; the page's own when null).
class ReportsServicesPage : public QWidget {
    Q_OBJECT
public:
    ReportsServicesPage(core::AppContext &context, const ReportsResponse &response,
                        QHash<QString, bool> *expansion = nullptr, QWidget *parent = nullptr);

private:
    QHash<QString, bool> m_ownExpansion;
};

}  // namespace reports
