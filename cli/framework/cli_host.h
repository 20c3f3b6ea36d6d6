// What the console companion needs from its process besides what its commands need: the two
// output streams, which only a renderer writes, and the driver library, loaded only when a
// command needs it.
#pragma once

#include <string>

#include "cli/framework/command_host.h"
#include "device/driver.h"
#include "device/library_fault.h"
#include "device/text_characters.h"

class CliHost : public CommandHost {
 public:
  // One line each, without its line ending: results to standard output, errors to standard error.
  virtual void out(const std::string& line) = 0;
  virtual void err(const std::string& line) = 0;
  // Whether a line given to out() could not be written whole.
  virtual bool outputFailed() const = 0;
  // The driver's 8-bit text (in the ANSI code page) as its characters; a byte the code page
  // cannot convert is a character of its own, U+FFFD.
  virtual TextCharacters characters(const std::string& text) const = 0;
  // The driver, or null when its library could not be had and then the notice that says why.
  // Called at most once.
  virtual Driver* loadDriver(LibraryNotice& notice) = 0;
};
