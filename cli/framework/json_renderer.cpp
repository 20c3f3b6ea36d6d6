#include "cli/framework/json_renderer.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "cli/framework/device_lines.h"

namespace {

// Fields in the order they are written.
using Json = nlohmann::ordered_json;

class Values {
 public:
  explicit Values(const CliHost& host) : m_host(host) {}

  Json text(const std::string& ansi) const { return m_host.inUtf8(ansi); }

  Json device(const ListedDevice& device) const {
    return {{"description", text(device.description)},
            {"serial", text(device.serialNumber)},
            {"location", locationText(device.location)},
            {"in_use", device.openedElsewhere},
            {"type", device.typeCode}};
  }

  Json devices(const std::vector<ListedDevice>& devices) const {
    Json list = Json::array();
    for (const ListedDevice& one : devices) list.push_back(device(one));
    return list;
  }

  // {"CBUS0": word(0), ...}
  template <class Word>
  static Json pins(Word word) {
    Json pins = Json::object();
    for (int n = 0; n < CBUS_PIN_COUNT; ++n) pins["CBUS" + std::to_string(n)] = word(n);
    return pins;
  }

  static Json levels(const PinLevels& levels) {
    return pins([&](int n) { return levels.high[n] ? "high" : "low"; });
  }

 private:
  const CliHost& m_host;
};

// A one-shot command's result as its object; null for no result.
struct ResultObject {
  const Values& values;

  Json operator()(std::monostate) const { return nullptr; }
  Json operator()(const DeviceList& list) const { return values.devices(list.devices); }
  Json operator()(const PinsSet&) const { return {{"ok", true}}; }
  Json operator()(const PinLevels& levels) const { return {{"levels", Values::levels(levels)}}; }
  Json operator()(const WaitResult& wait) const {
    return {{"met", wait.met}, {"levels", Values::levels(wait.levels)}};
  }
  Json operator()(const CbusFunctions& functions) const {
    const bool allIo = std::all_of(functions.begin(), functions.end(),
                                   [](std::uint8_t code) { return code == CBUS_IO_FUNCTION; });
    return {{"functions", Values::pins([&](int n) { return cbusFunctionName(functions[n]); })},
            {"all_io", allIo}};
  }
  Json operator()(const PinVerdicts& verdicts) const {
    const bool allFollow = std::all_of(verdicts.begin(), verdicts.end(), [](PinVerdict verdict) {
      return verdict == PinVerdict::OK;
    });
    return {{"pins", Values::pins([&](int n) { return verdictWord(verdicts[n]); })},
            {"all_follow", allFollow}};
  }
  Json operator()(const HelpText& help) const { return help.lines; }
  Json operator()(const CommandNames& commands) const { return {{"commands", commands.names}}; }
  Json operator()(const VersionText& version) const { return {{"version", version.version}}; }
};

// What a session's "ok" reply adds of the result.
void addReplyFields(Json& reply, const Result& result) {
  if (const auto* levels = std::get_if<PinLevels>(&result)) {
    reply["levels"] = Values::levels(*levels);
  } else if (const auto* wait = std::get_if<WaitResult>(&result)) {
    reply["levels"] = Values::levels(wait->levels);
  } else if (const auto* version = std::get_if<VersionText>(&result)) {
    reply["version"] = version->version;
  } else if (const auto* commands = std::get_if<CommandNames>(&result)) {
    reply["commands"] = commands->names;
  }
}

// On one line; bytes that are no UTF-8 (there should be none) become U+FFFD, never a throw.
std::string line(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

void JsonRenderer::show(const Outcome& outcome) {
  m_text.tell(outcome);
  const Values values(m_host);
  Json result = std::visit(ResultObject{values}, outcome.result);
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
  m_host.out(line({{"ready", Values(m_host).device(device)}}));
}

void JsonRenderer::reply(const Outcome& outcome) {
  Json reply = {{"ok", outcome.status == EXIT_DONE}};
  if (outcome.status == EXIT_DONE) {
    addReplyFields(reply, outcome.result);
  } else if (outcome.status == EXIT_TIMED_OUT) {
    reply["status"] = outcome.status;
    reply["timeout"] = true;
    addReplyFields(reply, outcome.result);
  } else {
    reply["status"] = outcome.status;
    reply["error"] = Values(m_host).text(outcome.message.empty() ? "failed" : outcome.message);
  }
  m_host.out(line(reply));
}
