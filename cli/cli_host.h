// What the console companion needs from the process it runs in: its standard input (for a
// session) and its two output streams, the
// driver library (loaded only when a command needs it), the order the dialog's device list
// sorts its entries in, the clock that timed writes and waits keep, and whether the user has
// asked the program to stop (Ctrl+C, or the console closing). The Windows entry point supplies
// the real ones; tests supply records.
#pragma once

#include <string>

#include "device/clock.h"
#include "device/driver.h"
#include "device/library_fault.h"

class CliHost {
 public:
  virtual ~CliHost() = default;
  // One line each, without its line ending: results to standard output, errors to standard error.
  virtual void out(const std::string& line) = 0;
  virtual void err(const std::string& line) = 0;
  // The next line of standard input, without its line ending (LF or CR LF); false at its end,
  // when it cannot be read, or once a stop was asked for.
  virtual bool readLine(std::string& line) = 0;
  // Whether a line given to out() could not be written whole.
  virtual bool outputFailed() const = 0;
  // The driver, or null when its library could not be had and then the notice that says why.
  // Called at most once.
  virtual Driver* loadDriver(LibraryNotice& notice) = 0;
  // Negative, zero or positive, as the device list compares two descriptions.
  virtual int compareText(const char* a, const char* b) const = 0;
  virtual Clock& clock() = 0;
  // Once true, stays true; the clock's waits end early from then on.
  virtual bool stopRequested() const = 0;
};
