#include "cloud/functions/function_host.h"
#include "platform/docs/model/value.h"
#include "shared/booking/used_slot_keys.h"
