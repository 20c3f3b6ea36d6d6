/*
 * Converts between pin values and the CBUS bit-bang bytes by shifting with the pin number, and
 * holds no state.
 */
#include "pins/bit_mode_byte.h"

namespace {
constexpr unsigned DIRECTION_BIT = 0x10;
constexpr unsigned LEVEL_BIT = 0x01;
}  // namespace

std::uint8_t encodePinMask(const PinSettings& settings) {
  unsigned mask = 0;
  for (int n = 0; n < CBUS_PIN_COUNT; ++n) {
    const PinSetting& pin = settings.pins[n];
    if (!pin.output) continue;
    // Pin 2 as an output driven High adds 0x40 and 0x04, giving 0x44.
    mask |= DIRECTION_BIT << n;
    if (pin.high) mask |= LEVEL_BIT << n;
  }
  return static_cast<std::uint8_t>(mask);
}

PinLevels decodePinLevels(std::uint8_t state) {
  PinLevels levels;
  for (int n = 0; n < CBUS_PIN_COUNT; ++n) levels.high[n] = (state >> n) & 1u;
  return levels;
}

PinSettings defaultPinSettings() {
  return PinSettings{};
}
