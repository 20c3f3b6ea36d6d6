// Turns outcomes into output. A command's outcome goes to show(); a session says ready() once its
// device is open and reply() once per command. The text renderer writes lines of text, the JSON
// renderer one JSON value per result, both from the same values.
#pragma once

#include <cstdint>
#include <string>

#include "cli/framework/outcome.h"
#include "device/device_choice.h"
#include "pins/pin_names.h"

class Renderer {
 public:
  virtual ~Renderer() = default;
  // The result on standard output; a failure's words on standard error.
  virtual void show(const Outcome& outcome) = 0;
  virtual void ready(const ListedDevice& device) = 0;
  // One line on standard output, whatever the outcome, for the input line numbered `inputLine`
  // (every line the session read counts, 1 for the first), which a JSON reply names.
  virtual void reply(const Outcome& outcome, std::uint64_t inputLine) = 0;
  // What a user should know that is no result and no failure, on standard error.
  virtual void note(const std::string& line) = 0;
  // Whether a line could not be written whole.
  virtual bool outputFailed() const = 0;

  // The names the results give the pins from now on: those of the board's chip (CBUS0-CBUS3
  // unless told otherwise).
  void namePins(PinFamily family) { m_pins = family; }

 protected:
  PinFamily m_pins = PinFamily::CBUS;
};
