#include "simulator/scenario.h"

#include <cstdlib>
#include <sstream>

namespace {

bool parseNumber(const std::string& word, unsigned long& value) {
  if (word.empty()) return false;
  char* end = nullptr;
  value = std::strtoul(word.c_str(), &end, 0);
  return *end == '\0';
}

// device TYPE "DESCRIPTION" [option...]
bool parseDevice(std::istringstream& line, SimulatedDevice& device) {
  unsigned long type = 0;
  std::string word;
  if (!(line >> word) || !parseNumber(word, type)) return false;
  device.typeCode = static_cast<std::uint32_t>(type);
  line >> std::ws;
  if (line.get() != '"') return false;
  // Without its closing quote getline runs to the end of the line.
  if (!std::getline(line, device.description, '"') || line.eof()) return false;
  while (line >> word) {
    unsigned long levels = 0;
    if (word == "fail-open") {
      device.failOpen = true;
    } else if (word == "fail-set") {
      device.failSet = true;
    } else if (word == "fail-get") {
      device.failGet = true;
    } else if (word == "unterminated") {
      device.unterminated = true;
    } else if (word.rfind("inputs=", 0) == 0 && parseNumber(word.substr(7), levels) &&
               levels <= 0x0F) {
      device.inputLevels = static_cast<std::uint8_t>(levels);
    } else if (word.rfind("not-io=", 0) == 0 && parseNumber(word.substr(7), levels) &&
               levels <= 0x0F) {
      device.notIoPins = static_cast<std::uint8_t>(levels);
    } else if (word.rfind("fail-get-after=", 0) == 0 && parseNumber(word.substr(15), levels) &&
               levels <= 0xFFFF) {
      device.getsBeforeFailing = static_cast<int>(levels);
    } else {
      return false;
    }
  }
  return true;
}

bool parseLine(const std::string& text, Scenario& scenario) {
  std::istringstream line(text);
  std::string keyword;
  if (!(line >> keyword) || keyword[0] == '#') return true;
  std::string rest;
  if (keyword == "device") {
    SimulatedDevice device;
    if (!parseDevice(line, device)) return false;
    scenario.devices.push_back(device);
    return true;
  }
  if (keyword == "short-list") {
    unsigned long n = 0;
    if (!(line >> rest) || !parseNumber(rest, n)) return false;
    scenario.shortList = static_cast<std::uint32_t>(n);
  } else if (keyword == "fail-build-list") {
    scenario.failBuildList = true;
  } else if (keyword == "fail-copy-list") {
    scenario.failCopyList = true;
  } else {
    return false;
  }
  return !(line >> rest);
}

}  // namespace

Scenario parseScenario(const std::string& text) {
  Scenario scenario;
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!parseLine(line, scenario)) {
      Scenario failed;
      failed.error = "line " + std::to_string(number) + ": " + line;
      return failed;
    }
  }
  return scenario;
}

Scenario defaultScenario() {
  return parseScenario(
      "device 6 \"USB Serial Board\"\n"
      "device 6 \"USB FIFO Board\"\n"
      "device 5 \"Dual Port Adapter\"\n");
}
