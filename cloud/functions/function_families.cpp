#include "cloud/functions/function_families.h"

namespace cloud {

// A new family: its file with a register function, its declaration in the header, one line here.
void registerFunctionFamilies(FunctionRegistry &registry) {
    registerRuntimeFunctions(registry);
    registerReservationFunctions(registry);
    registerBookingFunctions(registry);
    registerClientFunctions(registry);
    registerCatalogFunctions(registry);
    registerChatFunctions(registry);
    registerReportFunctions(registry);
    registerHomeFunctions(registry);
}

}  // namespace cloud
