#pragma once

#include "features/reports/reports_route_choice.h"

#include <QtWidgets/QWidget>

namespace core {
class AppContext;
}  // namespace core

namespace reports {

// The reports tab: shows what ReportsRouteChoice picks for the session and its selected store,
// anew whenever the session changes (the home page of the same business stays, with its period).
class ReportsRouterPage : public QWidget {
    Q_OBJECT
public:
    explicit ReportsRouterPage(core::AppContext &context, QWidget *parent = nullptr);

    const ReportsRouteChoice &choice() const { return m_choice; }
    QWidget *content() const { return m_content; }

    void refresh();

private:
    QWidget *build(const ReportsRouteChoice &choice);

    core::AppContext &m_context;
    ReportsRouteChoice m_choice;
    QWidget *m_content = nullptr;
};

}  // namespace reports
