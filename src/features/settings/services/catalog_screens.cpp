/*
 * Turns a screen name into a ready widget that owns its own catalog controller. The name is
 * checked first, then one controller is built for the business and moved into the single screen
 * that matches, so two screens never share one.
 */
#include "features/settings/services/catalog_screens.h"

#include "core/app_context.h"
#include "features/settings/services/equipment_screen.h"
#include "features/settings/services/health_card_settings_screen.h"
#include "features/settings/services/inventory_screen.h"
#include "features/settings/services/services_controller.h"
#include "features/settings/services/services_repository.h"
#include "features/settings/services/services_screen.h"
#include "features/settings/services/services_sheets.h"
#include "shared/base/business_path.h"

#include <memory>

namespace settings {

QWidget *buildCatalogScreen(core::AppContext &context, const QString &screen, const base::BusinessPath &business) {
    // Checked before anything is built, so an unknown name creates neither a repository nor a
    // controller.
    const bool known = screen == QLatin1String("ServicesScreen") || screen == QLatin1String("EquipmentScreen") ||
                       screen == QLatin1String("InventoryScreen") ||
                       screen == QLatin1String("HealthCardSettingsScreen");
    if (!known) return nullptr;
    auto controller = std::make_unique<ServicesController>(business, ServicesRepository(context.firestore()));
    if (screen == QLatin1String("EquipmentScreen")) return new EquipmentScreen(context, std::move(controller));
    if (screen == QLatin1String("InventoryScreen")) return new InventoryScreen(context, std::move(controller));
    if (screen == QLatin1String("HealthCardSettingsScreen"))
        return new HealthCardSettingsScreen(context, std::move(controller));
    // The one accepted name left here is ServicesScreen. Its sheets are installed on the finished
    // page, and like the other screens it is created without a parent, so the caller must take
    // ownership.
    auto *page = new ServicesScreen(context, std::move(controller));
    installServicesSheets(context, page);
    return page;
}

}  // namespace settings
