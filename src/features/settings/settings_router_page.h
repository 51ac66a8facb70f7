#pragma once

// The Settings tab: the settings screen that fits the selected business's flow, chosen again
// whenever the session changes (the same hub stays while the store and role stay).

#include "features/settings/settings_route_choice.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

namespace core {
class AppContext;
}

namespace settings {

class SettingsRouterPage : public QWidget {
    Q_OBJECT
public:
    explicit SettingsRouterPage(core::AppContext &context, QWidget *parent = nullptr);

    const SettingsRouteChoice &choice() const { return m_choice; }
    QWidget *content() const { return m_content; }

private:
    void refresh();
    QWidget *build() const;

    core::AppContext &m_context;
    SettingsRouteChoice m_choice;
    QString m_shownKey;
    QPointer<QWidget> m_content;
};

namespace detail {

// The notice for a flow without settings: "Settings", the message, the business and the flow.
class FlowNotImplemented : public QWidget {
    Q_OBJECT
public:
    FlowNotImplemented(const QString &title, const QString &message, const QString &flow, const QString &businessId,
                       QWidget *parent = nullptr);
};

}  // namespace detail

}  // namespace settings
