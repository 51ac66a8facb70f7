#include "core/auth/store.h"

#include "l10n/app_localizations.h"
#include "platform/ui/router.h"
#include "shared/base/app_error.h"
#include "store_helper.h"
