#include "cloud/functions/function_host.h"
#include "features/calendar/common/reservation_block.h"
