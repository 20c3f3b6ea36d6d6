// Pins and levels as the console prints them and its command line names them.
#pragma once

#include <string>

#include "pins/pin_levels.h"

// "CBUS2=high"
std::string pinWord(int pin, bool high);

// "CBUS0=high CBUS1=low CBUS2=high CBUS3=low"
std::string levelsLine(const PinLevels& levels);
