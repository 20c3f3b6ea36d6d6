// Turns outcomes into output. A command's outcome goes to show(); a session says ready() once its
// device is open and reply() once per command. The text renderer writes lines of text, the JSON
// renderer one JSON value per result, both from the same values.
#pragma once

#include <string>

#include "cli/framework/outcome.h"
#include "device/device_choice.h"

class Renderer {
 public:
  virtual ~Renderer() = default;
  // The result on standard output; a failure's words on standard error.
  virtual void show(const Outcome& outcome) = 0;
  virtual void ready(const ListedDevice& device) = 0;
  // One line on standard output, whatever the outcome.
  virtual void reply(const Outcome& outcome) = 0;
  // What a user should know that is no result and no failure, on standard error.
  virtual void note(const std::string& line) = 0;
  // Whether a line could not be written whole.
  virtual bool outputFailed() const = 0;
};
