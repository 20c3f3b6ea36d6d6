// The four CBUS levels the device reported, index 0..3 for CBUS0..CBUS3; true is High.
#pragma once

#include <array>

#include "pins/pin_settings.h"

struct PinLevels {
  std::array<bool, CBUS_PIN_COUNT> high{};
};
