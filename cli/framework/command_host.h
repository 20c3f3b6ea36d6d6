// What a command of the console companion needs from the process it runs in: the clock that
// timed writes and waits keep, the order the dialog's device list sorts its entries in, whether
// the user has asked the program to stop (Ctrl+C, or the console closing), and, for a session,
// standard input. The Windows entry point supplies the real ones; tests supply records.
#pragma once

#include <string>

#include "device/clock.h"

class CommandHost {
 public:
  virtual ~CommandHost() = default;
  // The next line of standard input, without its line ending (LF or CR LF); false at its end,
  // when it cannot be read, or once a stop was asked for.
  virtual bool readLine(std::string& line) = 0;
  // Negative, zero or positive, as the device list compares two descriptions.
  virtual int compareText(const char* a, const char* b) const = 0;
  virtual Clock& clock() = 0;
  // Once true, stays true; the clock's waits end early from then on.
  virtual bool stopRequested() const = 0;
};
