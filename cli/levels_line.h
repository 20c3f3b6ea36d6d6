// The four levels as the console prints them: "CBUS0=high CBUS1=low CBUS2=high CBUS3=low".
#pragma once

#include <string>

#include "pins/pin_levels.h"

std::string levelsLine(const PinLevels& levels);
