#include "simulator/scenario.h"

#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>

#include "device/duration.h"
#include "device/eeprom_image.h"

namespace {

bool parseNumber(const std::string& word, unsigned long long& value) {
  if (word.empty() || word[0] == '-' || word[0] == '+') return false;
  char* end = nullptr;
  value = std::strtoull(word.c_str(), &end, 0);
  return *end == '\0';
}

bool parseLevels(const std::string& word, std::uint8_t& levels) {
  unsigned long long value = 0;
  if (!parseNumber(word, value) || value > 0x0F) return false;
  levels = static_cast<std::uint8_t>(value);
  return true;
}

// A DURATION as quorrel-cli reads one, in microseconds.
bool parseTiming(const std::string& word, std::int64_t& microseconds) {
  const std::optional<std::uint32_t> milliseconds = parseDuration(word);
  if (!milliseconds) return false;
  microseconds = static_cast<std::int64_t>(*milliseconds) * 1000;
  return true;
}

// DURATION:LEVELS, as in 150ms:0x4
bool parseLaterInputs(const std::string& word, SimulatedDevice& device) {
  const std::size_t colon = word.find(':');
  return colon != std::string::npos &&
         parseTiming(word.substr(0, colon), device.inputsChangeAfter) &&
         parseLevels(word.substr(colon + 1), device.inputLevelsLater);
}

// cbus=txled,rxled,io,pwren: four function names or codes (0 to 15), CBUS0 first.
bool parseCbusFunctions(const std::string& value, SimulatedDevice& device) {
  std::istringstream names(value);
  std::string name;
  for (std::uint8_t& function : device.cbusFunctions) {
    if (!std::getline(names, name, ',')) return false;
    unsigned long long code = 0;
    bool known = parseNumber(name, code) && code <= 0x0F;
    for (std::uint8_t c = 0; !known && c <= 0x0F; ++c) {
      if (name == cbusFunctionName(c)) {
        code = c;
        known = true;
      }
    }
    if (!known) return false;
    function = static_cast<std::uint8_t>(code);
  }
  return !std::getline(names, name);
}

// AFTER:FOR, two DURATIONs, as in 200ms:300ms
bool parseUnplugging(const std::string& word, SimulatedDevice& device) {
  const std::size_t colon = word.find(':');
  return colon != std::string::npos && parseTiming(word.substr(0, colon), device.unpluggedAfter) &&
         parseTiming(word.substr(colon + 1), device.unpluggedFor);
}

bool startsWith(const std::string& word, const char* prefix, std::string& rest) {
  const std::size_t length = std::char_traits<char>::length(prefix);
  if (word.compare(0, length, prefix) != 0) return false;
  rest = word.substr(length);
  return true;
}

// fail-open=N, fail-eeprom-read=N: a failure with a status of the scenario's choosing, 1 and up.
// False when the word is neither; then `valid` says nothing.
bool parseFailureWithStatus(const std::string& word, SimulatedDevice& device, bool& valid) {
  const struct {
    const char* prefix;
    bool SimulatedDevice::*flag;
    std::uint32_t SimulatedDevice::*status;
  } failures[] = {
      {"fail-open=", &SimulatedDevice::failOpen, &SimulatedDevice::openFailure},
      {"fail-eeprom-read=", &SimulatedDevice::failEepromRead, &SimulatedDevice::eepromReadFailure},
  };
  std::string value;
  for (const auto& failure : failures) {
    if (!startsWith(word, failure.prefix, value)) continue;
    unsigned long long number = 0;
    valid = parseNumber(value, number) && number != 0 && number <= 0xFFFFFFFFull;
    if (valid) {
      device.*failure.flag = true;
      device.*failure.status = static_cast<std::uint32_t>(number);
    }
    return true;
  }
  return false;
}

// One of a device's options; false when the word is none.
bool parseOption(const std::string& word, SimulatedDevice& device) {
  const struct {
    const char* word;
    bool SimulatedDevice::*flag;
  } flags[] = {
      {"fail-open", &SimulatedDevice::failOpen},
      {"fail-set", &SimulatedDevice::failSet},
      {"fail-get", &SimulatedDevice::failGet},
      {"unterminated", &SimulatedDevice::unterminated},
      {"in-use", &SimulatedDevice::inUse},
      {"fail-eeprom-read", &SimulatedDevice::failEepromRead},
  };
  for (const auto& flag : flags) {
    if (word == flag.word) return device.*flag.flag = true;
  }
  unsigned long long number = 0;
  std::string value;
  bool known = false;
  if (startsWith(word, "inputs=", value)) return parseLevels(value, device.inputLevels);
  if (startsWith(word, "not-io=", value)) return parseLevels(value, device.notIoPins);
  if (startsWith(word, "inputs-after=", value)) return parseLaterInputs(value, device);
  if (startsWith(word, "fail-get-after=", value)) {
    if (!parseNumber(value, number) || number > 0xFFFF) return false;
    device.getsBeforeFailing = static_cast<int>(number);
    return true;
  }
  if (startsWith(word, "unplugged-after=", value)) return parseUnplugging(value, device);
  if (parseFailureWithStatus(word, device, known)) return known;
  if (startsWith(word, "cbus=", value)) return parseCbusFunctions(value, device);
  if (word == "eeprom=blank") {
    device.eeprom = SimulatedDevice::Eeprom::BLANK;
    return true;
  }
  if (word == "eeprom=bad-checksum") {
    device.eeprom = SimulatedDevice::Eeprom::BAD_CHECKSUM;
    return true;
  }
  if (startsWith(word, "serial=", value)) {
    if (value.empty() || value.size() > 16) return false;
    device.serialNumber = value;
    return true;
  }
  if (startsWith(word, "location=", value)) {
    if (!parseNumber(value, number) || number > 0xFFFFFFFFull) return false;
    device.location = static_cast<std::uint32_t>(number);
    return true;
  }
  return false;
}

// device TYPE "DESCRIPTION" [option...]
bool parseDevice(std::istringstream& line, SimulatedDevice& device) {
  unsigned long long type = 0;
  std::string word;
  if (!(line >> word) || !parseNumber(word, type)) return false;
  device.typeCode = static_cast<std::uint32_t>(type);
  line >> std::ws;
  if (line.get() != '"') return false;
  // Up to the closing quote; \" and \\ stand for a quote and a backslash.
  device.description.clear();
  for (int c = line.get(); c != '"'; c = line.get()) {
    if (c == std::char_traits<char>::eof()) return false;
    if (c == '\\' && (line.peek() == '"' || line.peek() == '\\')) c = line.get();
    device.description += static_cast<char>(c);
  }
  while (line >> word) {
    if (!parseOption(word, device)) return false;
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
    unsigned long long n = 0;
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
      "device 5 \"USB Relay Board\"\n");
}
