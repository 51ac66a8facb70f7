#pragma once

// The settings tab until its hub is built: the hub's placeholder with links to the settings
// screens that exist, each opened for the selected store ("settingsLink:<id>").

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

namespace core {
class AppContext;
}

namespace settings {

struct SettingsLink {
    QString id;        // objectName "settingsLink:<id>"
    QString title;     // shown in every language
    QString location;  // opened with {"businessPath": the selected store's path}
    bool managersOnly = false;  // shown to owners and managers, not to other staff
};

class SettingsLinksPage : public QWidget {
    Q_OBJECT
public:
    SettingsLinksPage(core::AppContext &context, const QString &pageName, QWidget *parent = nullptr);

    // The settings screens built so far, one line each.
    static QList<SettingsLink> links();
};

}  // namespace settings
