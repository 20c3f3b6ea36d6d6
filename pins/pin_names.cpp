/*
 * Maps pin numbers to names and back through one table per family, indexed by the pin's bit
 * number.
 */
#include "pins/pin_names.h"

namespace {

constexpr const char* CBUS_NAMES[CBUS_PIN_COUNT] = {"CBUS0", "CBUS1", "CBUS2", "CBUS3"};
// The numbering skips ACBUS7, so the index cannot be computed from the name: index 2 is ACBUS8.
constexpr const char* ACBUS_NAMES[CBUS_PIN_COUNT] = {"ACBUS5", "ACBUS6", "ACBUS8", "ACBUS9"};

const char* const* namesOf(PinFamily family) {
  return family == PinFamily::ACBUS ? ACBUS_NAMES : CBUS_NAMES;
}

// OR with 0x20 lowers A-Z and leaves digits as they are. Only the table's name is folded, so
// "CBUS2" as the first argument matches nothing.
bool sameIgnoringCase(const std::string& lowerCaseName, const char* name) {
  std::size_t i = 0;
  for (; name[i] != '\0'; ++i) {
    if (i == lowerCaseName.size() || lowerCaseName[i] != (name[i] | 0x20)) return false;
  }
  return i == lowerCaseName.size();
}

}  // namespace

const char* pinName(PinFamily family, int pin) {
  return namesOf(family)[pin];
}

std::string pinList(PinFamily family) {
  const char* const* names = namesOf(family);
  return std::string(names[0]) + ", " + names[1] + ", " + names[2] + " and " + names[3];
}

int pinOfName(const std::string& lowerCaseName, PinFamily& family) {
  for (PinFamily candidate : {PinFamily::CBUS, PinFamily::ACBUS}) {
    for (int n = 0; n < CBUS_PIN_COUNT; ++n) {
      if (sameIgnoringCase(lowerCaseName, namesOf(candidate)[n])) {
        family = candidate;
        return n;
      }
    }
  }
  return -1;
}
