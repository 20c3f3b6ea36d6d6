// The two bytes exchanged with the device in CBUS bit-bang mode.
//
// Mask byte (sent): bit 4+n is 1 when pin n is an output, bit n is 1 when it is an output
// driven High. An input pin contributes nothing, whatever level is chosen for it.
// State byte (received): bit n is the present level of pin n; bits 4-7 carry nothing.
// Every write carries the complete settings of all four pins; nothing is merged.
#pragma once

#include <cstdint>

#include "pins/pin_levels.h"
#include "pins/pin_settings.h"

// The only bit mode the program ever sends, always together with a mask byte.
constexpr std::uint8_t CBUS_BITBANG_MODE = 0x20;

std::uint8_t encodePinMask(const PinSettings& settings);
PinLevels decodePinLevels(std::uint8_t state);

// What the dialog shows when it opens: every pin an input, High chosen.
PinSettings defaultPinSettings();
