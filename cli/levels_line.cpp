#include "cli/levels_line.h"

std::string levelsLine(const PinLevels& levels) {
  std::string line;
  for (int n = 0; n < CBUS_PIN_COUNT; ++n) {
    if (n) line += ' ';
    line += "CBUS" + std::to_string(n) + (levels.high[n] ? "=high" : "=low");
  }
  return line;
}
