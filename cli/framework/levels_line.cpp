#include "cli/framework/levels_line.h"

std::string pinWord(int pin, bool high) {
  return "CBUS" + std::to_string(pin) + (high ? "=high" : "=low");
}

std::string levelsLine(const PinLevels& levels) {
  return pinsLine([&](int n) { return levels.high[n] ? "high" : "low"; });
}
