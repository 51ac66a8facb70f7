#include "platform/ui/icon.h"

#include "features/shell/sidebar.h"
