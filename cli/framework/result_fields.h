// How each result is written, said once per result type: which fields it has, each field's JSON
// name and its text form, in the manner of iproute2's print_* calls, each of which writes its
// value as text or as JSON. A result's text is one line, its fields' texts a space apart, but for
// a list of lines or of devices. Every renderer, text and JSON, one-shot and a session's replies,
// is made from these descriptions alone: a result type without its describe() does not compile.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "cli/framework/outcome.h"

using PinWords = std::array<std::string, CBUS_PIN_COUNT>;

class ResultFields {
 public:
  // A field a session's reply leaves out, its "ok" saying the same.
  enum class In { EVERY_FORM, NOT_IN_A_REPLY };

  virtual ~ResultFields() = default;
  // Text: "CBUS0=w0 CBUS1=w1 CBUS2=w2 CBUS3=w3"; JSON: "name": {"CBUS0": "w0", ...}; each pin by
  // the name the board's chip gives it, a pin whose word is empty left out.
  virtual void pins(const char* name, const PinWords& words) = 0;
  // Text: "name=CBUS2,CBUS3", or nothing when no pin is among them; JSON: "name": ["CBUS2", ...].
  virtual void pinSet(const char* name, const std::array<bool, CBUS_PIN_COUNT>& among) = 0;
  // Text: nothing; JSON: "name": true or false.
  virtual void flag(const char* name, bool value, In in = In::EVERY_FORM) = 0;
  // Text: `text`; JSON: "name": "value".
  virtual void word(const char* name, const std::string& value, const std::string& text) = 0;
  // Text: `text`, or nothing when it is empty; JSON: "name": value.
  virtual void number(const char* name, std::int64_t value, const std::string& text) = 0;
  // Text: `text`, or nothing when it is empty; JSON: "name": ["word", ...].
  virtual void words(const char* name, const std::vector<std::string>& words,
                     const std::string& text) = 0;
  // Text: each line; JSON: nothing (the help, which is only ever text).
  virtual void lines(const std::vector<std::string>& lines) = 0;
  // Text: a line per device, as list, list --long or list --all prints it; JSON: the result is
  // the list of the devices' objects.
  virtual void devices(const DeviceList& list) = 0;
};

// Each result, described; nothing for no result.
void describe(std::monostate, ResultFields& fields);
void describe(const DeviceList& list, ResultFields& fields);
void describe(const PinsSet& set, ResultFields& fields);
void describe(const PinLevels& levels, ResultFields& fields);
void describe(const NamedLevels& levels, ResultFields& fields);
void describe(const WaitResult& wait, ResultFields& fields);
void describe(const PinChange& change, ResultFields& fields);
void describe(const CbusFunctions& functions, ResultFields& fields);
void describe(const PinVerdicts& verdicts, ResultFields& fields);
void describe(const HelpText& help, ResultFields& fields);
void describe(const CommandNames& commands, ResultFields& fields);
void describe(const VersionText& version, ResultFields& fields);

// The result, whichever it is, described.
inline void describe(const Result& result, ResultFields& fields) {
  std::visit([&](const auto& value) { describe(value, fields); }, result);
}
