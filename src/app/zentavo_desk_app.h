#pragma once

#include "platform/ui/router.h"
#include "platform/ui/snackbar.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

namespace core {
class AppContext;
}

namespace app {

// The root application view: applies the dark or light theme and the chosen language, makes
// the router once and shows its pages behind the update and maintenance gates. The router is
// its own (a child) and the context's for as long as this view lives.
class ZentavoDeskApp : public QWidget {
    Q_OBJECT
public:
    explicit ZentavoDeskApp(core::AppContext &context, QWidget *parent = nullptr);
    ~ZentavoDeskApp() override;

    // The application's title, the same in every language.
    static QString title();

    platform::Router *router() const { return m_router; }
    // The router's output as shown (inside the gates).
    QWidget *routerView() const { return m_view; }

    // Applies the theme and the locale of the app-wide managers.
    void refresh();

private:
    void applyTheme();
    void applyLocale();

    core::AppContext &m_context;
    QPointer<platform::Router> m_router;
    QPointer<QWidget> m_view;
    QPointer<platform::Snackbar> m_liveUpdatesNotice;
    int m_appliedDark = -1;
    QString m_appliedLocale;
};

}  // namespace app
