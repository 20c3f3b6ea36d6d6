// The chips whose CBUS bit-bang the console companion drives, as the driver's type code tells
// them: FT232R and FT245R (5, and 6, which the dialog lists too), FT232H (8) and the X-series
// (9). Every other code is another kind of device, never opened.
#pragma once

#include <cstdint>

#include "pins/pin_names.h"

enum class Chip { FT232R, FT232H, X_SERIES, OTHER };

constexpr Chip chipOf(std::uint32_t typeCode) {
  switch (typeCode) {
    case 5:
    case 6:
      return Chip::FT232R;
    case 8:
      return Chip::FT232H;
    case 9:
      return Chip::X_SERIES;
  }
  return Chip::OTHER;
}

// "FT232R/FT245R", "FT232H", "X-series", or "other-kind".
const char* chipName(Chip chip);

// What the chip's four pins are called.
constexpr PinFamily pinFamilyOf(Chip chip) {
  return chip == Chip::FT232H ? PinFamily::ACBUS : PinFamily::CBUS;
}
