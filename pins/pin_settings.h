// What the user asks of the four CBUS pins (CBUS0..CBUS3, index 0..3): whether each is an
// output and, if so, whether it is driven High. A plain value; copy it freely.
#pragma once

#include <array>

constexpr int CBUS_PIN_COUNT = 4;

struct PinSetting {
  bool output = false;
  bool high = true;
};

struct PinSettings {
  std::array<PinSetting, CBUS_PIN_COUNT> pins{};
};
