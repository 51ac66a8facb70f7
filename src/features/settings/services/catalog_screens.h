#pragma once

// The catalog's screens of one business, each under a catalog controller of its own that lives
// and dies with the screen: the route table and the settings hub's pane make them here.

#include <QtCore/QString>
#include "shared/base/business_path.h"

class QWidget;

namespace core {
class AppContext;
}

namespace settings {

// "ServicesScreen" (with its sheets), "EquipmentScreen", "InventoryScreen" or
// "HealthCardSettingsScreen" for the business
// `businessId` of the city `citySlug`; null for any other name.
QWidget *buildCatalogScreen(core::AppContext &context, const QString &screen, const base::BusinessPath &business);

}  // namespace settings
