#include "features/calendar/common/reservation_block.h"
