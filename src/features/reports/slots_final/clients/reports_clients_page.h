#pragma once

#include "features/reports/reports_request.h"
#include "features/reports/slots_final/clients/clients_models.h"

#include <QtCore/QHash>
#include <QtWidgets/QWidget>

namespace core {
class AppContext;
}

namespace reports {

// The clients report: the grand total and one card per client, made as they come into view,
// with their days on demand. `expansion` as in ReportsServicesPage.
class ReportsClientsPage : public QWidget {
    Q_OBJECT
public:
    ReportsClientsPage(core::AppContext &context, const ReportsResponse &response,
                       QHash<QString, bool> *expansion = nullptr, QWidget *parent = nullptr);

private:
    QHash<QString, bool> m_ownExpansion;
};

}  // namespace reports
