#include "features/settings/settings_router_page.h"
