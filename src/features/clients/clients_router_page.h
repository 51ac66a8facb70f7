#pragma once

#include "features/clients/clients_route_choice.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

namespace core {
class AppContext;
}

namespace clients {

// The Clients tab: the client book of the selected appointment business, a notice for other
// flows, or why there is nothing to show. Follows the session.
class ClientsRouterPage : public QWidget {
    Q_OBJECT
public:
    explicit ClientsRouterPage(core::AppContext &context, QWidget *parent = nullptr);
    const ClientsRouteChoice &choice() const { return m_choice; }
    QWidget *content() const { return m_content; }

private:
    void refresh();
    QWidget *build(const ClientsRouteChoice &choice);

    core::AppContext &m_context;
    ClientsRouteChoice m_choice;
    QPointer<QWidget> m_content;
    QString m_shownKey;
};

}  // namespace clients
