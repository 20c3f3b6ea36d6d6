#include "cli/framework/json_renderer.h"

#include <nlohmann/json.hpp>

#include "cli/framework/device_lines.h"
#include "cli/framework/result_fields.h"
#include "device/text_characters.h"

namespace {

// Fields in the order they are written.
using Json = nlohmann::ordered_json;

class Values {
 public:
  explicit Values(const CliHost& host) : m_host(host) {}

  Json text(const std::string& ansi) const { return utf8Of(m_host.characters(ansi)); }

  Json device(const ListedDevice& device) const {
    return {{"description", text(device.description)},
            {"serial", text(device.serialNumber)},
            {"location", locationText(device.location)},
            {"in_use", device.openedElsewhere},
            {"type", device.typeCode}};
  }

  Json devices(const std::vector<ListedDevice>& devices) const {
    // An explicit array, so that no devices gives [] and not null, which show() would take for no
    // result.
    Json list = Json::array();
    for (const ListedDevice& one : devices) list.push_back(device(one));
    return list;
  }

  // {"CBUS0": word(0), ...}, by the names of the board's chip.
  template <class Word>
  static Json pins(PinFamily family, Word word) {
    Json pins = Json::object();
    for (int n = 0; n < CBUS_PIN_COUNT; ++n) {
      const std::string shown = word(n);
      if (!shown.empty()) pins[pinName(family, n)] = shown;  // empty: a pin the result leaves out
    }
    return pins;
  }

 private:
  const CliHost& m_host;
};

// A result as JSON: its object (or, for a list, its array), or null for no result. In a reply,
// the fields go into the reply's object and those a reply leaves out are not written.
class JsonFields : public ResultFields {
 public:
  JsonFields(const Values& values, Json& into, bool inAReply, PinFamily family)
      : m_values(values), m_into(into), m_inAReply(inAReply), m_family(family) {}

  void pins(const char* name, const PinWords& words) override {
    m_into[name] = Values::pins(m_family, [&](int n) { return words[n]; });
  }
  void pinSet(const char* name, const std::array<bool, CBUS_PIN_COUNT>& among) override {
    Json names = Json::array();
    for (int n = 0; n < CBUS_PIN_COUNT; ++n) {
      if (among[n]) names.push_back(pinName(m_family, n));
    }
    // Written even when no pin is set, so a watch's first read has "changed": [].
    m_into[name] = names;
  }
  void flag(const char* name, bool value, In in) override {
    // A wait's "met" is skipped in a reply; a set's "ok" lands on the key already there, so it
    // appears once.
    if (!(m_inAReply && in == In::NOT_IN_A_REPLY)) m_into[name] = value;
  }
  void word(const char* name, const std::string& value, const std::string&) override {
    m_into[name] = value;
  }
  void number(const char* name, std::int64_t value, const std::string&) override {
    m_into[name] = value;
  }
  void words(const char* name, const std::vector<std::string>& words, const std::string&) override {
    m_into[name] = words;
  }
  void lines(const std::vector<std::string>&) override {}
  void devices(const DeviceList& list) override { m_into = m_values.devices(list.devices); }

 private:
  const Values& m_values;
  Json& m_into;
  bool m_inAReply;
  PinFamily m_family;
};

// On one line; bytes that are no UTF-8 (there should be none) become U+FFFD, never a throw. What
// poses as a control past ASCII (DEL, C1, the bidirectional controls), which JSON allows in a
// string as it is, is escaped as the C0 controls are: a terminal would act on it. Outside strings
// a line holds none of it.
std::string line(const Json& value) {
  return jsonEscapedControls(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

}  // namespace

void JsonRenderer::show(const Outcome& outcome) {
  m_text.tell(outcome);
  const Values values(m_host);
  Json result = nullptr;
  JsonFields fields(values, result, false, m_pins);
  describe(outcome.result, fields);
  // A failure that carries a result, such as a timed-out wait, ends here with its message on
  // standard error alone. Help writes no field, so with no message it prints nothing.
  if (!result.is_null()) {
    m_host.out(line(result));
    return;
  }
  if (outcome.message.empty()) return;
  Json error = {
      {"status", outcome.status},
      {"message", values.text(outcome.message + (outcome.candidates.empty() ? "" : ":"))}};
  if (!outcome.candidates.empty()) error["candidates"] = values.devices(outcome.candidates);
  m_host.out(line({{"error", error}}));
}

void JsonRenderer::ready(const ListedDevice& device) {
  // The board as list gives it, and what a client names its pins by.
  Json ready = Values(m_host).device(device);
  ready["chip"] = chipName(device.chip());
  Json pins = Json::array();
  for (int n = 0; n < CBUS_PIN_COUNT; ++n) pins.push_back(pinName(pinFamilyOf(device.chip()), n));
  ready["pins"] = pins;
  m_host.out(line({{"ready", ready}}));
}

void JsonRenderer::reply(const Outcome& outcome, std::uint64_t inputLine) {
  Json reply = {{"ok", outcome.status == EXIT_DONE}};
  const Values values(m_host);
  JsonFields fields(values, reply, true, m_pins);
  if (outcome.status == EXIT_DONE) {
    describe(outcome.result, fields);
  } else if (outcome.status == EXIT_TIMED_OUT) {
    reply["status"] = outcome.status;
    reply["timeout"] = true;
    describe(outcome.result, fields);
  } else {
    reply["status"] = outcome.status;
    reply["error"] = values.text(outcome.message.empty() ? "failed" : outcome.message);
  }
  if (outcome.reopened) {
    reply["reopened"] = true;
    reply["type"] = outcome.reopened->typeCode;
    reply["serial"] = values.text(outcome.reopened->serialNumber);
    reply["location"] = locationText(outcome.reopened->location);
  }
  reply["line"] = inputLine;
  m_host.out(line(reply));
}
