#include "cloud/functions/function_host.h"
#include "features/calendar/slots/models/reservation_block.h"
