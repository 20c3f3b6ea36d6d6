// What the four pins of the CBUS bit-bang byte are called on each chip: CBUS0 to CBUS3 on the
// FT232R and the X-series, ACBUS5, ACBUS6, ACBUS8 and ACBUS9 on the FT232H. Bit n of the byte is
// pin n of either family.
#pragma once

#include <string>

#include "pins/pin_settings.h"

enum class PinFamily { CBUS, ACBUS };

// "CBUS2", or "ACBUS8" for pin 2 of an FT232H.
const char* pinName(PinFamily family, int pin);

// "CBUS0, CBUS1, CBUS2 and CBUS3".
std::string pinList(PinFamily family);

// The pin a name stands for, lower case ("cbus2", "acbus8"), and its family; -1 when it is none.
int pinOfName(const std::string& lowerCaseName, PinFamily& family);
