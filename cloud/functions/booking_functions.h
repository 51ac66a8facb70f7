#pragma once

// The owner's bookings that the server writes: a new manual reservation or time block with its
// slot locks ("ownerCreateSlotReservation"), the move of a reservation to another start or
// other employees ("ownerMoveSlotReservation") and new services for a reservation. Each reads
// as the caller, checks the day's used slots as read, and commits the reservation and its
// used-slots documents at once, guarded by the update times read; a commit that meets a
// concurrent change reads and checks again.

#include "cloud/functions/function_registry.h"

#include <QtCore/QVariant>

#include <functional>

namespace cloud::booking_functions {

// Called after each attempt's reads, before its checks and commit (tests land a concurrent
// booking there). `attempt` counts from 1.
using AfterRead = std::function<void(int attempt)>;

QVariant createSlotReservation(const FunctionCall &call, const AfterRead &afterRead = {});
QVariant moveSlotReservation(const FunctionCall &call, const AfterRead &afterRead = {});
// "ownerUpdateSlotReservationServices": the services replaced, the length and used slots with them.
QVariant updateSlotReservationServices(const FunctionCall &call, const AfterRead &afterRead = {});

}  // namespace cloud::booking_functions
