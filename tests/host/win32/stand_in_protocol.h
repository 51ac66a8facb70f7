#pragma once

#include <windows.h>

// What the stand-in engine and the tests agree on.
namespace standin {

// A message to the host's top-level window that only the engine answers, with this value.
inline constexpr UINT kProbeMessage = WM_APP + 0x2A;
inline constexpr LRESULT kProbeAnswer = 0x5A17;

}  // namespace standin
