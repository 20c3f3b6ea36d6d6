#include "cli/framework/text_renderer.h"

#include <vector>

#include "cli/framework/device_lines.h"
#include "cli/framework/levels_line.h"

namespace {

using Lines = std::vector<std::string>;

// The result's lines as standard output shows them; none for no result.
struct ResultLines {
  Lines operator()(std::monostate) const { return {}; }
  Lines operator()(const DeviceList& list) const {
    Lines lines;
    for (const ListedDevice& device : list.devices) {
      lines.push_back(list.all       ? std::to_string(device.typeCode) + "\t" + longListLine(device)
                      : list.details ? longListLine(device)
                                     : device.description);
    }
    return lines;
  }
  Lines operator()(const PinsSet&) const { return {}; }
  Lines operator()(const PinLevels& levels) const { return {levelsLine(levels)}; }
  Lines operator()(const WaitResult& wait) const { return {levelsLine(wait.levels)}; }
  // "CBUS0=io CBUS1=txled CBUS2=io CBUS3=pwren"
  Lines operator()(const CbusFunctions& functions) const {
    return {pinsLine([&](int n) { return cbusFunctionName(functions[n]); })};
  }
  // "CBUS0=ok CBUS1=stuck-low CBUS2=ok CBUS3=ok"
  Lines operator()(const PinVerdicts& verdicts) const {
    return {pinsLine([&](int n) { return verdictWord(verdicts[n]); })};
  }
  Lines operator()(const HelpText& help) const { return help.lines; }
  // On one line, as a session's reply shows them.
  Lines operator()(const CommandNames& commands) const {
    std::string line;
    for (const std::string& name : commands.names) line += (line.empty() ? "" : " ") + name;
    return {line};
  }
  Lines operator()(const VersionText& version) const {
    return {std::string("quorrel-cli ") + version.version};
  }
};

// The result on the reply's line: each of its lines after a space.
std::string resultWords(const Result& result) {
  std::string words;
  for (const std::string& line : std::visit(ResultLines{}, result)) words += " " + line;
  return words;
}

std::string reason(const Outcome& outcome) {
  return outcome.message.empty() ? "failed" : outcome.message;
}

}  // namespace

void TextRenderer::show(const Outcome& outcome) {
  for (const std::string& line : std::visit(ResultLines{}, outcome.result)) m_host.out(line);
  tell(outcome);
}

void TextRenderer::tell(const Outcome& outcome) {
  if (outcome.message.empty()) return;
  // The colon introduces the candidates, each in the form of list --long.
  m_host.err(ERROR_PREFIX + outcome.message + (outcome.candidates.empty() ? "" : ":"));
  for (const ListedDevice& device : outcome.candidates) {
    m_host.err(ERROR_PREFIX + std::string("  ") + longListLine(device));
  }
  if (outcome.status == EXIT_USAGE)
    m_host.err(ERROR_PREFIX + std::string("see quorrel-cli --help"));
}

void TextRenderer::ready(const ListedDevice& device) {
  m_host.out("ready\t" + longListLine(device));
}

void TextRenderer::reply(const Outcome& outcome) {
  switch (outcome.status) {
    case EXIT_DONE:
      m_host.out("ok" + resultWords(outcome.result));
      return;
    case EXIT_TIMED_OUT:
      m_host.out("timeout: " + reason(outcome) + "; last read" + resultWords(outcome.result));
      return;
    default:
      m_host.out("error: " + reason(outcome));
  }
}
