/*
 * Joins a pin's name and its level into one word.
 */
#include "cli/framework/levels_line.h"

std::string pinWord(PinFamily family, int pin, bool high) {
  return std::string(pinName(family, pin)) + (high ? "=high" : "=low");
}
