#include "core/auth/owner_session.h"
#include "app/app_router.h"
