// The devices and faults a simulator run offers, read from a small text file (see README.md).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct SimulatedDevice {
  std::uint32_t typeCode = 6;
  std::string description;
  // The record's description field is filled to its end with no NUL.
  bool unterminated = false;
  // At most 16 characters; 16 fill the field with no NUL.
  std::string serialNumber;
  std::uint32_t location = 0;
  // Listed as open in another program.
  bool inUse = false;
  bool failOpen = false;
  // What a failed open, or a failed EEPROM read, answers.
  std::uint32_t openFailure = 3;
  std::uint32_t eepromReadFailure = 4;
  bool failSet = false;
  bool failGet = false;
  // Levels that input pins read, bits 0-3; an input with a pull-up reads High.
  std::uint8_t inputLevels = 0x0F;
  // Pins, bits 0-3, that the EEPROM does not make I/O pins: they ignore the mask and always
  // read their level from inputLevels.
  std::uint8_t notIoPins = 0;
  // get-bit-mode succeeds this many times on the device, then fails; negative: never fails so.
  int getsBeforeFailing = -1;
  // From each time (microseconds after the device's first open) on, input pins read those levels
  // instead, until the next time: a schedule in order of time, one entry per inputs-after= word.
  struct LaterInputs {
    std::int64_t after;
    std::uint8_t levels;
  };
  std::vector<LaterInputs> laterInputs;
  // From this many microseconds after the device's first open on, it is pulled out for
  // unpluggedFor microseconds: its open handles fail from then on, and it is not listed nor
  // opened until it is plugged back in; negative: never.
  std::int64_t unpluggedAfter = -1;
  std::int64_t unpluggedFor = 0;
  // The EEPROM: each CBUS pin's function code (10 is I/O), or a blank image (every word 0xFFFF),
  // or a valid one whose checksum word is wrong. A pin that the EEPROM does not make an I/O pin
  // ignores the mask, as a pin in notIoPins does; a blank or unsound EEPROM makes none I/O.
  enum class Eeprom { VALID, BLANK, BAD_CHECKSUM };
  Eeprom eeprom = Eeprom::VALID;
  std::array<std::uint8_t, 4> cbusFunctions{10, 10, 10, 10};
  bool failEepromRead = false;
};

struct Scenario {
  std::vector<SimulatedDevice> devices;
  // copy-list delivers this many records fewer than build-list counted.
  std::uint32_t shortList = 0;
  bool failBuildList = false;
  bool failCopyList = false;
  // The bench the programs share: another name starts a fresh one (every pin an input, nothing
  // open), where a scenario written anew under the same name keeps each unchanged board's state.
  std::string bench;
  // Empty when the file was read without fault; else what was wrong and on which line.
  std::string error;
};

// How a scenario's text (UTF-8) becomes the driver's bytes: put into the code page a driver's
// text is in, exactly. Empty when it could be; else why not, as a scenario line's fault says.
using DriverTextEncoder = std::string (*)(const std::string& utf8, std::string& bytes);

// A scenario file's text. A description and a serial number are read as UTF-8 and reach the
// programs as `encode` gives them; \xNN in either is the byte NN as it is.
Scenario parseScenario(const std::string& text, DriverTextEncoder encode);
Scenario defaultScenario();
