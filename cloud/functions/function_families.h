#pragma once

namespace cloud {

class FunctionRegistry;

// Adds every family of server functions to the registry.
void registerFunctionFamilies(FunctionRegistry &registry);

// One per family, each in its own file.
void registerRuntimeFunctions(FunctionRegistry &registry);
void registerReservationFunctions(FunctionRegistry &registry);
void registerBookingFunctions(FunctionRegistry &registry);
void registerClientFunctions(FunctionRegistry &registry);
void registerCatalogFunctions(FunctionRegistry &registry);
void registerChatFunctions(FunctionRegistry &registry);
void registerReportFunctions(FunctionRegistry &registry);
void registerHomeFunctions(FunctionRegistry &registry);

}  // namespace cloud
