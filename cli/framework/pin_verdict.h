// What the drive check finds of one pin, and the word each verdict is shown by.
#pragma once

#include <array>

#include "pins/pin_levels.h"

enum class PinVerdict { OK, STUCK_HIGH, STUCK_LOW, INVERTED };
using PinVerdicts = std::array<PinVerdict, CBUS_PIN_COUNT>;

constexpr const char* verdictWord(PinVerdict verdict) {
  switch (verdict) {
    case PinVerdict::OK:
      return "ok";
    case PinVerdict::STUCK_HIGH:
      return "stuck-high";
    case PinVerdict::STUCK_LOW:
      return "stuck-low";
    case PinVerdict::INVERTED:
      return "inverted";
  }
  return "";
}
