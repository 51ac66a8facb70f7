#include "platform/docs/document_reference.h"
#include "shared/base/business_path.h"
