/*
 * Breaks each kind of result into named fields and hands them to a ResultFields, which decides how
 * they are written. There is one describe() for each alternative of Result, so a renderer need not
 * know the kinds. Names such as "levels" are the keys of the JSON form. Where a call also passes a
 * string after the value, that is the wording for text, which the JSON renderer ignores.
 */
#include "cli/framework/result_fields.h"

#include <algorithm>

namespace {

// Calls `word` once for each pin, from 0 up. An empty word means that the pin is left out of the
// output.
template <class Word>
PinWords pinWords(Word word) {
  PinWords words;
  for (int n = 0; n < CBUS_PIN_COUNT; ++n) words[n] = word(n);
  return words;
}

// `between` goes in only once there is text before it, so "read" and "set" with a space give "read
// set", and no words give an empty string.
std::string joined(const std::vector<std::string>& words, const char* between) {
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : between) + word;
  return text;
}

PinWords levelWords(const PinLevels& levels) {
  return pinWords([&](int n) { return levels.high[n] ? "high" : "low"; });
}

}  // namespace

// Calls no field, so JsonRenderer::show() finds its value still null and goes on to the failure's
// message.
void describe(std::monostate, ResultFields&) {}

void describe(const DeviceList& list, ResultFields& fields) {
  fields.devices(list);
}

// In a JSON reply this sets the "ok" already there to the same value.
void describe(const PinsSet&, ResultFields& fields) {
  fields.flag("ok", true);
}

void describe(const PinLevels& levels, ResultFields& fields) {
  fields.pins("levels", levelWords(levels));
}

void describe(const NamedLevels& levels, ResultFields& fields) {
  const PinWords all = levelWords(levels.levels);
  // Pins not named get an empty word, by which they drop out.
  fields.pins("levels", pinWords([&](int n) { return levels.named[n] ? all[n] : std::string(); }));
}

void describe(const WaitResult& wait, ResultFields& fields) {
  // A reply leaves this out, as its "ok" or "timeout" already tells whether the levels came.
  fields.flag("met", wait.met, ResultFields::In::NOT_IN_A_REPLY);
  fields.pins("levels", levelWords(wait.levels));
  const auto shown = [&](const char* word, std::uint32_t ms) {
    // With the times asked for, 212 gives "after=212ms"; otherwise the wording is empty while the
    // number is still passed on.
    return wait.timesShown ? word + std::to_string(ms) + "ms" : std::string();
  };
  fields.number("after_ms", wait.afterMs, shown("after=", wait.afterMs));
  fields.number("every_ms", wait.everyMs, "");
  // Without a write to count from the field is absent, not zero.
  if (wait.sinceWriteMs) {
    fields.number("since_write_ms", *wait.sinceWriteMs, shown("since-write=", *wait.sinceWriteMs));
  }
}

void describe(const PinChange& change, ResultFields& fields) {
  fields.number("t_ms", change.tMs, "t=" + std::to_string(change.tMs) + "ms");
  fields.pins("levels", levelWords(change.levels));
  fields.pinSet("changed", change.changed);
}

void describe(const CbusFunctions& functions, ResultFields& fields) {
  fields.pins("functions", pinWords([&](int n) { return cbusFunctionName(functions[n]); }));
  // One pin with another function is enough to make this false.
  fields.flag("all_io", std::all_of(functions.begin(), functions.end(),
                                    [](std::uint8_t code) { return code == CBUS_IO_FUNCTION; }));
}

void describe(const PinVerdicts& verdicts, ResultFields& fields) {
  fields.pins("pins", pinWords([&](int n) { return verdictWord(verdicts[n]); }));
  fields.flag("all_follow", std::all_of(verdicts.begin(), verdicts.end(), [](PinVerdict verdict) {
                return verdict == PinVerdict::OK;
              }));
}

void describe(const HelpText& help, ResultFields& fields) {
  fields.lines(help.lines);
}

void describe(const CommandNames& commands, ResultFields& fields) {
  fields.words("commands", commands.names, joined(commands.names, " "));
}

void describe(const VersionText& version, ResultFields& fields) {
  // The bare version is the value; only the text wording puts the program's name before it.
  fields.word("version", version.version, std::string("quorrel-cli ") + version.version);
}
