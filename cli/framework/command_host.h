// What a command of the console companion needs from the process it runs in: the clock that
// timed writes and waits keep, the order the dialog's device list sorts its entries in, whether
// the program is to stop (the user pressed Ctrl+C or closed the console, the program driving a
// session is gone, or its lease ran out), and, for a session, standard input. The Windows entry
// point supplies the real ones; tests supply records.
#pragma once

#include <cstdint>
#include <string>

#include "cli/framework/input_lines.h"
#include "device/clock.h"

class CommandHost {
 public:
  enum class Stop {
    NONE,
    INTERRUPTED,  // Ctrl+C, Ctrl+Break, or the console closing
    CALLER_GONE,  // standard input ended, after stopAtEndOfInput()
    LEASE_ENDED,  // no byte came on standard input for the lease, after leaseInput()
  };

  virtual ~CommandHost() = default;
  // The next line of standard input (input_lines.h); false at its end, when it cannot be read,
  // or once a stop was asked for.
  virtual bool readLine(InputLine& line) = 0;
  // From now on the end of standard input asks the program to stop, even in the middle of a
  // command: for a session driven by a program, whose end closes its pipes.
  virtual void stopAtEndOfInput() = 0;
  // From now on, until standard input ends, a time of `milliseconds` with no byte on it asks the
  // program to stop, even in the middle of a command: for a caller whose link may die without
  // closing it (a rig reached over a network). Every byte renews the lease.
  virtual void leaseInput(std::uint32_t milliseconds) = 0;
  // From now on standard input is read only for its end and its lease, every line dropped: for
  // a command that takes no lines (a watch) but ends with its caller.
  virtual void dropInput() = 0;
  // Negative, zero or positive, as the device list compares two descriptions.
  virtual int compareText(const char* a, const char* b) const = 0;
  virtual Clock& clock() = 0;
  // Once set, stays set; the clock's waits end early from then on.
  virtual Stop stopReason() const = 0;
  bool stopRequested() const { return stopReason() != Stop::NONE; }
};
