/*
 * Turns the text of a scenario into a Scenario, line by line. parseScenario hands each line to
 * parseLine, which picks by the first word; a device line goes on to parseDevice for its type code
 * and quoted description, then word by word to parseOption. A fault travels back up as a word and
 * a reason, and the first one ends the reading: the result then holds an error and no devices. The
 * encoder given to parseScenario is passed down unchanged to the two texts that need it, the
 * description and the serial number.
 */
#include "simulator/scenario.h"

#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>

#include "device/duration.h"
#include "device/eeprom_image.h"

namespace {

bool parseNumber(const std::string& word, unsigned long long& value) {
  // A sign is refused here because strtoull takes "-1" and wraps it to a huge value instead of
  // failing.
  if (word.empty() || word[0] == '-' || word[0] == '+') return false;
  char* end = nullptr;
  // Base 0 reads 0x10 as 16, 010 as 8 and 10 as 10. A number too large comes back as the largest
  // value, which each caller's own range check then refuses.
  value = std::strtoull(word.c_str(), &end, 0);
  // Text left over, as in 12abc, or no digits at all leaves end on a character that is not the
  // NUL.
  return *end == '\0';
}

// One bit for each of four pins, so 0x0F is the highest; levels keeps its value when the word is
// refused.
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
  // Widened first so that the product is formed in 64 bits: 150ms becomes 150000.
  microseconds = static_cast<std::int64_t>(*milliseconds) * 1000;
  return true;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A text as the scenario writes it, as the driver's bytes: its UTF-8 put into the driver's code
// page by `encode`, each \xNN the byte NN as it is, \" a quote and \\ a backslash. Empty when
// it could be; else why not.
std::string driverBytes(const std::string& written, DriverTextEncoder encode, std::string& bytes) {
  bytes.clear();
  std::string run;
  // Plain text is gathered in run and encoded in one piece, since a UTF-8 character can span
  // several bytes and must not reach the encoder split. Bytes written as \xNN go around the
  // encoder.
  const auto flush = [&] {
    std::string encoded;
    std::string reason = encode(run, encoded);
    bytes += encoded;
    run.clear();
    return reason;
  };
  for (std::size_t at = 0; at < written.size(); ++at) {
    const char c = written[at];
    // NUL stands for no next character, so a backslash at the very end falls through to the last
    // branch and is kept as text.
    const char next = at + 1 < written.size() ? written[at + 1] : '\0';
    // Taking both characters here keeps an escaped backslash from starting a \xNN: \\x41 gives a
    // backslash and the text x41, not the letter A.
    if (c == '\\' && (next == '"' || next == '\\')) {
      run += next;
      ++at;
    } else if (c == '\\' && next == 'x' && at + 3 < written.size() &&
               hexDigit(written[at + 2]) >= 0 && hexDigit(written[at + 3]) >= 0) {
      // The text before the raw byte has to be encoded first, or the two would change places.
      if (std::string reason = flush(); !reason.empty()) return reason;
      // \x9D gives 9 * 16 + 13 = 157.
      bytes += static_cast<char>(hexDigit(written[at + 2]) * 16 + hexDigit(written[at + 3]));
      // The loop's own step passes the fourth character of \xNN.
      at += 3;
    } else {
      run += c;
    }
  }
  return flush();
}

// DURATION:LEVELS, as in 150ms:0x4; each later than the one before it on the line.
bool parseLaterInputs(const std::string& word, SimulatedDevice& device) {
  const std::size_t colon = word.find(':');
  SimulatedDevice::LaterInputs later{};
  if (colon == std::string::npos || !parseTiming(word.substr(0, colon), later.after) ||
      !parseLevels(word.substr(colon + 1), later.levels)) {
    return false;
  }
  // Equal times are refused too: 100ms:0x1 and then 100ms:0x2 fails, which keeps the schedule
  // strictly ascending.
  if (!device.laterInputs.empty() && device.laterInputs.back().after >= later.after) return false;
  device.laterInputs.push_back(later);
  return true;
}

// cbus=txled,rxled,io,pwren: four function names or codes (0 to 15), CBUS0 first.
bool parseCbusFunctions(const std::string& value, SimulatedDevice& device) {
  std::istringstream names(value);
  std::string name;
  for (std::uint8_t& function : device.cbusFunctions) {
    if (!std::getline(names, name, ',')) return false;
    unsigned long long code = 0;
    // A word that is no code from 0 to 15 is compared with the name of each code, until known ends
    // the search.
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
  // A fifth name is refused.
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
// False when the word is neither; else `reason` says what is wrong, or is empty.
bool parseFailureWithStatus(const std::string& word, SimulatedDevice& device, std::string& reason) {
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
    if (!parseNumber(value, number) || number > 0xFFFFFFFFull) {
      reason = "a status is a 32-bit number";
    } else if (number == 0) {
      // 0 is the driver's FT_OK, which is no failure.
      reason = "a status is 1 or more";
    } else {
      device.*failure.flag = true;
      device.*failure.status = static_cast<std::uint32_t>(number);
    }
    // True even with a reason set: the word was one of these, so parseOption must report the
    // reason and not try its other options.
    return true;
  }
  return false;
}

// One of a device's options: empty when it was read, else what is wrong with it.
// serial=TEXT: 1 to 16 of the driver's bytes, which fill the record's field.
std::string parseSerial(const std::string& value, SimulatedDevice& device,
                        DriverTextEncoder encode) {
  std::string reason = driverBytes(value, encode, device.serialNumber);
  // Measured after encoding, so the limit counts the driver's bytes and not the characters
  // written.
  if (reason.empty() && (device.serialNumber.empty() || device.serialNumber.size() > 16)) {
    reason = "a serial number is 1 to 16 bytes";
  }
  return reason;
}

std::string parseOption(const std::string& word, SimulatedDevice& device,
                        DriverTextEncoder encode) {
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
  // The whole word has to match, so fail-open sets the flag and keeps the default status, while
  // fail-open=4 passes on to parseFailureWithStatus.
  for (const auto& flag : flags) {
    if (word == flag.word) {
      device.*flag.flag = true;
      return "";
    }
  }
  const auto unless = [](bool read, const char* reason) { return read ? "" : reason; };
  unsigned long long number = 0;
  std::string value;
  std::string reason;
  if (startsWith(word, "inputs=", value)) {
    return unless(parseLevels(value, device.inputLevels), "levels are a number from 0 to 0xF");
  }
  if (startsWith(word, "not-io=", value)) {
    return unless(parseLevels(value, device.notIoPins), "pins are a number from 0 to 0xF");
  }
  if (startsWith(word, "inputs-after=", value)) {
    return unless(parseLaterInputs(value, device),
                  "write DURATION:LEVELS, as in 150ms:0x4, each later than the one before");
  }
  if (startsWith(word, "fail-get-after=", value)) {
    if (!parseNumber(value, number) || number > 0xFFFF) return "a count from 0 to 65535";
    device.getsBeforeFailing = static_cast<int>(number);
    return "";
  }
  if (startsWith(word, "unplugged-after=", value)) {
    return unless(parseUnplugging(value, device),
                  "write AFTER:FOR, two DURATIONs, as in 200ms:300ms");
  }
  if (parseFailureWithStatus(word, device, reason)) return reason;
  if (startsWith(word, "cbus=", value)) {
    return unless(parseCbusFunctions(value, device),
                  "four function names or codes (0 to 15), CBUS0 first");
  }
  if (word == "eeprom=blank") {
    device.eeprom = SimulatedDevice::Eeprom::BLANK;
    return "";
  }
  if (word == "eeprom=bad-checksum") {
    device.eeprom = SimulatedDevice::Eeprom::BAD_CHECKSUM;
    return "";
  }
  if (startsWith(word, "serial=", value)) return parseSerial(value, device, encode);
  if (startsWith(word, "location=", value)) {
    if (!parseNumber(value, number) || number > 0xFFFFFFFFull) {
      return "a location is a 32-bit number";
    }
    device.location = static_cast<std::uint32_t>(number);
    return "";
  }
  return "not an option of a device";
}

// What is wrong with a line, and the word it is wrong at.
struct LineFault {
  std::string word;
  std::string reason;
};

// device TYPE "DESCRIPTION" [option...]
std::optional<LineFault> parseDevice(std::istringstream& line, SimulatedDevice& device,
                                     DriverTextEncoder encode) {
  unsigned long long type = 0;
  std::string word;
  if (!(line >> word)) return LineFault{"device", "a device needs a type code and a description"};
  if (!parseNumber(word, type) || type > 0xFFFFFFFFull) {
    return LineFault{word, "a type code is a 32-bit number"};
  }
  device.typeCode = static_cast<std::uint32_t>(type);
  line >> std::ws;
  if (line.peek() != '"') {
    // With no word left this read fails, and the fault is put at the word device instead.
    line >> word;
    return LineFault{line ? word : "device", "the description goes in double quotes"};
  }
  line.get();
  // Up to the closing quote, which \" does not close.
  std::string written;
  for (int c = line.get(); c != '"'; c = line.get()) {
    if (c == std::char_traits<char>::eof()) {
      return LineFault{"\"" + written, "the description has no closing quote"};
    }
    written += static_cast<char>(c);
    // The pair is taken together so that its second character is not seen as the closing quote;
    // both are kept, for driverBytes to decode.
    if (c == '\\' && (line.peek() == '"' || line.peek() == '\\')) {
      written += static_cast<char>(line.get());
    }
  }
  if (std::string reason = driverBytes(written, encode, device.description); !reason.empty()) {
    return LineFault{"\"" + written + "\"", std::move(reason)};
  }
  // Options are split at white space, so a space inside a serial number has to be written \x20.
  while (line >> word) {
    std::string reason = parseOption(word, device, encode);
    if (!reason.empty()) return LineFault{word, std::move(reason)};
  }
  return std::nullopt;
}

std::optional<LineFault> parseLine(const std::string& text, Scenario& scenario,
                                   DriverTextEncoder encode) {
  std::istringstream line(text);
  std::string keyword;
  if (!(line >> keyword) || keyword[0] == '#') return std::nullopt;
  std::string rest;
  if (keyword == "device") {
    // Filled apart from the scenario and added once its whole line was read, so an option that
    // changed part of it before failing leaves nothing behind.
    SimulatedDevice device;
    if (std::optional<LineFault> fault = parseDevice(line, device, encode)) return fault;
    scenario.devices.push_back(device);
    return std::nullopt;
  }
  if (keyword == "short-list") {
    unsigned long long n = 0;
    if (!(line >> rest) || !parseNumber(rest, n) || n > 0xFFFFFFFFull) {
      return LineFault{keyword, "short-list needs a count"};
    }
    scenario.shortList = static_cast<std::uint32_t>(n);
  } else if (keyword == "bench") {
    if (!(line >> rest)) return LineFault{keyword, "bench needs a name"};
    scenario.bench = rest;
  } else if (keyword == "fail-build-list") {
    scenario.failBuildList = true;
  } else if (keyword == "fail-copy-list") {
    scenario.failCopyList = true;
  } else {
    return LineFault{keyword,
                     "a line is device, bench, short-list, fail-build-list or fail-copy-list"};
  }
  // A device line has returned above, its further words being options; after any other line one
  // more word is a fault.
  if (line >> rest) return LineFault{rest, "nothing follows " + keyword};
  return std::nullopt;
}

// ASCII is itself in every code page a driver's text is in.
std::string asciiOnly(const std::string& utf8, std::string& bytes) {
  for (char c : utf8) {
    // The cast matters where char is signed: bytes from 0x80 up are negative there and would pass
    // the test.
    if (static_cast<unsigned char>(c) >= 0x80) return "not ASCII";
  }
  bytes = utf8;
  return "";
}

}  // namespace

Scenario parseScenario(const std::string& text, DriverTextEncoder encode) {
  Scenario scenario;
  std::istringstream lines(text);
  std::string line;
  // Blank lines and comments are counted, so the number in an error is the line's place in the
  // text.
  for (int number = 1; std::getline(lines, line); ++number) {
    // getline splits at \n alone, so a text with \r\n endings leaves the \r here.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (const std::optional<LineFault> fault = parseLine(line, scenario, encode)) {
      // A fresh Scenario drops the devices read before the fault.
      Scenario failed;
      failed.error = "line " + std::to_string(number) + ": " + fault->word + ": " + fault->reason;
      return failed;
    }
  }
  return scenario;
}

// Goes through the same parser as a file does, with an encoder that needs no code page because the
// text is ASCII.
Scenario defaultScenario() {
  return parseScenario(
      "device 6 \"USB Serial Board\"\n"
      "device 6 \"USB FIFO Board\"\n"
      "device 5 \"USB Relay Board\"\n",
      &asciiOnly);
}
