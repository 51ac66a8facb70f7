#pragma once

// The services screen's editing sheets: the category and service forms and the quick
// questionnaire editor, each writing through the screen's controller.

#include "features/settings/services/services_screen.h"

#include <QtCore/QObject>

namespace core {
class AppContext;
}

namespace settings {

class ServicesSheets : public QObject, public ServicesSheetOpener {
    Q_OBJECT
public:
    explicit ServicesSheets(core::AppContext &context, QObject *parent = nullptr);

    void openAddCategory(ServicesScreen *screen, ServicesController &controller) override;
    void openEditCategory(ServicesScreen *screen, ServicesController &controller,
                          const ServiceCategory &category) override;
    void openAddService(ServicesScreen *screen, ServicesController &controller,
                        const ServiceCategory &category) override;
    void openEditService(ServicesScreen *screen, ServicesController &controller, const ServiceItem &service) override;
    void openEditQuestionnaire(ServicesScreen *screen, ServicesController &controller,
                               const ServiceItem &service) override;

private:
    core::AppContext &m_context;
};

// Gives `screen` its sheets (owned by the screen).
void installServicesSheets(core::AppContext &context, ServicesScreen *screen);

}  // namespace settings
