#include "platform/docs/model/value.h"
#include "shared/base/value_readers.h"
