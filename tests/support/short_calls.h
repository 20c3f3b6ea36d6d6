// The driver calls in short, the one vocabulary every test that compares calls speaks: the
// operation, what it was asked and whether it failed, handles and times aside ("open Relay board",
// "open serial A1", "open location 0x00000213", "set 0x10", "get failed", "read-eeprom",
// "close"). ShortCallLog writes it in-process; the end-to-end tests write it from the simulator's
// log, so one table of cases holds for both.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "device/device_key.h"

namespace short_calls {

inline std::string open(std::uint32_t flags, const std::string& text, std::uint32_t location) {
  char shown[64];
  switch (flags) {
    case OPEN_BY_LOCATION:
      static_cast<void>(std::snprintf(shown, sizeof shown, "open location 0x%08lX",
                                      static_cast<unsigned long>(location)));
      return shown;
    case OPEN_BY_SERIAL_NUMBER:
      return "open serial " + text;
    case OPEN_BY_DESCRIPTION:
      return "open " + text;
  }
  return "open " + text + " flags=" + std::to_string(flags);
}

// The mode only when it is not CBUS bit-bang's.
inline std::string set(unsigned mask, unsigned mode) {
  char shown[32];
  static_cast<void>(std::snprintf(
      shown, sizeof shown, mode == 0x20 ? "set 0x%02X" : "set 0x%02X mode=0x%02X", mask, mode));
  return shown;
}

inline std::string get() {
  return "get";
}

inline std::string outcome(const std::string& call, bool failed) {
  return failed ? call + " failed" : call;
}

}  // namespace short_calls
