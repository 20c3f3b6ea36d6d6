#include "cli/framework/text_renderer.h"

#include <vector>

#include "cli/framework/device_lines.h"
#include "cli/framework/levels_line.h"
#include "cli/framework/result_fields.h"
#include "device/text_characters.h"

namespace {

using Lines = std::vector<std::string>;

// A result's text: its lines, as standard output shows them. The fields of one result share a
// line, a space apart; a list of lines or of devices is a line each.
class TextFields : public ResultFields {
 public:
  explicit TextFields(PinFamily family) : m_family(family) {}

  void pins(const char*, const PinWords& words) override {
    add(pinsLine(m_family, [&](int n) { return words[n]; }));
  }
  void pinSet(const char* name, const std::array<bool, CBUS_PIN_COUNT>& among) override {
    std::string names;
    for (int n = 0; n < CBUS_PIN_COUNT; ++n) {
      if (among[n]) names += (names.empty() ? "" : ",") + std::string(pinName(m_family, n));
    }
    if (!names.empty()) add(std::string(name) + "=" + names);
  }
  void flag(const char*, bool, In) override {}
  void word(const char*, const std::string&, const std::string& text) override { add(text); }
  void number(const char*, std::int64_t, const std::string& text) override { add(text); }
  void words(const char*, const std::vector<std::string>&, const std::string& text) override {
    add(text);
  }
  void lines(const std::vector<std::string>& lines) override {
    m_lines.insert(m_lines.end(), lines.begin(), lines.end());
  }
  void devices(const DeviceList& list) override {
    for (const ListedDevice& device : list.devices) {
      m_lines.push_back(list.all ? std::to_string(device.typeCode) + "\t" + longListLine(device)
                        : list.details ? longListLine(device)
                                       : descriptionLine(device.description));
    }
  }

  Lines done() {
    if (!m_line.empty()) m_lines.push_back(m_line);
    return m_lines;
  }

 private:
  void add(const std::string& text) {
    if (text.empty()) return;
    m_line += (m_line.empty() ? "" : " ") + text;
  }

  PinFamily m_family;
  Lines m_lines;
  std::string m_line;
};

Lines resultLines(const Result& result, PinFamily family) {
  TextFields fields(family);
  describe(result, fields);
  return fields.done();
}

// The result on the reply's line: each of its lines after a space.
std::string resultWords(const Result& result, PinFamily family) {
  std::string words;
  for (const std::string& line : resultLines(result, family)) words += " " + line;
  return words;
}

// The words of a failure, which may quote the driver's text or the user's, on one line.
std::string reason(const Outcome& outcome) {
  return outcome.message.empty() ? "failed" : printable(outcome.message);
}

}  // namespace

void TextRenderer::out(const std::string& line) {
  m_host.out(withControlsShown(line, m_host.characters(line)));
}

void TextRenderer::err(const std::string& line) {
  m_host.err(withControlsShown(line, m_host.characters(line)));
}

void TextRenderer::show(const Outcome& outcome) {
  for (const std::string& line : resultLines(outcome.result, m_pins)) out(line);
  tell(outcome);
}

void TextRenderer::tell(const Outcome& outcome) {
  if (outcome.message.empty()) return;
  for (const std::string& line : outcome.usage) err(line);
  // The colon introduces the candidates, each in the form of list --long.
  err(ERROR_PREFIX + printable(outcome.message) + (outcome.candidates.empty() ? "" : ":"));
  for (const ListedDevice& device : outcome.candidates) {
    err(ERROR_PREFIX + std::string("  ") + longListLine(device));
  }
  if (!outcome.nextLine.empty()) err(ERROR_PREFIX + printable(outcome.nextLine));
  if (outcome.status == EXIT_USAGE) err(ERROR_PREFIX + std::string("see quorrel-cli --help"));
}

void TextRenderer::ready(const ListedDevice& device) {
  out("ready\t" + longListLine(device));
}

void TextRenderer::reply(const Outcome& outcome, std::uint64_t) {
  switch (outcome.status) {
    case EXIT_DONE:
      out("ok" + resultWords(outcome.result, m_pins));
      return;
    case EXIT_TIMED_OUT:
      out("timeout: " + reason(outcome) + "; last read" + resultWords(outcome.result, m_pins));
      return;
    default:
      out("error: " + reason(outcome));
  }
}
