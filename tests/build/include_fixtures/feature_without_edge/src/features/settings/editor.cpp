#include "features/calendar/slots/models/reservation_block.h"
