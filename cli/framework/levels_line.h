// Pins and levels as the console prints them and its command line names them, by the names the
// board's chip gives its pins.
#pragma once

#include <string>

#include "pins/pin_levels.h"
#include "pins/pin_names.h"

// "CBUS2=high", or "ACBUS8=high" on an FT232H.
std::string pinWord(PinFamily family, int pin, bool high);

// One word for each pin, as "CBUS0=WORD CBUS1=WORD ...": `word(n)` gives pin n's.
template <class Word>
std::string pinsLine(PinFamily family, Word word) {
  std::string line;
  for (int n = 0; n < CBUS_PIN_COUNT; ++n) {
    const std::string shown = word(n);
    if (shown.empty()) continue;  // a pin the result leaves out
    if (!line.empty()) line += ' ';
    line += std::string(pinName(family, n)) + "=" + shown;
  }
  return line;
}
