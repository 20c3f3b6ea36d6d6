/*
 * Scenario text goes through parseScenario, and the tests check either the parsed Scenario or how
 * a DeviceBench answers driver calls once that scenario is attached. Text and parsing come first,
 * then one bench driven through the Bench fixture, then two benches that stand for two programs.
 * Time stands still unless a test moves the fixture's clock, so the timed options are checked to
 * the microsecond without waiting. A second attach in the middle of a test stands for the scenario
 * being read again: what must survive it (latched pins, the count of gets, the first open) and
 * what must not are both checked that way.
 */
#include "simulator/device_bench.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/eeprom_image.h"
#include "device/field_text.h"
#include "simulator/scenario.h"
#include "tests/support/code_page_1252.h"

namespace {

TEST(Scenario, ReadsDevicesOptionsAndListFaults) {
  // The first device line ends in CR LF and the others in LF alone: the CR must not become part of
  // the last option, or inputs=0x5 would be refused as a number. The comment line and the blank
  // line add no device and no error.
  const Scenario s = parseScenario(
      "# bench\n"
      "\n"
      "device 6 \"Alpha board\" fail-set inputs=0x5\r\n"
      "device 5 \"Other\" fail-open fail-get unterminated\n"
      "short-list 1\n"
      "fail-copy-list\n",
      &cp1252FromUtf8);
  ASSERT_EQ(s.error, "");
  ASSERT_EQ(s.devices.size(), 2u);
  EXPECT_EQ(s.devices[0].description, "Alpha board");
  EXPECT_EQ(s.devices[0].typeCode, 6u);
  EXPECT_TRUE(s.devices[0].failSet);
  EXPECT_EQ(s.devices[0].inputLevels, 0x5);
  EXPECT_FALSE(s.devices[0].failOpen);
  EXPECT_EQ(s.devices[1].typeCode, 5u);
  EXPECT_TRUE(s.devices[1].failOpen && s.devices[1].failGet && s.devices[1].unterminated);
  EXPECT_EQ(s.shortList, 1u);
  EXPECT_TRUE(s.failCopyList);
  EXPECT_FALSE(s.failBuildList);
}

// The scenario's text is UTF-8, which reaches the programs in the driver's code page; \xNN is a
// byte as it is, for what no text of the code page gives.
TEST(Scenario, ReadsTextAsUtf8IntoTheCodePageAndEscapedBytesAsThemselves) {
  // Two levels of escapes meet here. \xC3\xA9 is turned into bytes by the C++ compiler, so the
  // parser sees UTF-8; \\x9D reaches the parser as the four characters \x9D and is its own escape
  // to resolve.
  const Scenario s = parseScenario(
      "device 6 \"Caf\xC3\xA9 \\x9D\\x82 \\\"q\\\" \\\\x41 \\xZZ\" serial=S\\x31\xC3\xA9\n",
      &cp1252FromUtf8);
  ASSERT_EQ(s.error, "");
  ASSERT_EQ(s.devices.size(), 1u);
  // Piece by piece: the two UTF-8 bytes C3 A9 become the one byte E9, \x9D and \x82 become those
  // bytes, and \" becomes a quote. An escaped backslash uses up its pair, so \\x41 gives the text
  // \x41 and not the letter A, and \xZZ, which has no hex digits, stays as written.
  EXPECT_EQ(s.devices[0].description, "Caf\xE9 \x9D\x82 \"q\" \\x41 \\xZZ");
  EXPECT_EQ(s.devices[0].serialNumber, "S1\xE9");
}

TEST(Scenario, ReadsWhatTellsIdenticalBoardsApartAndInputsThatChangeLater) {
  const Scenario s = parseScenario(
      "device 6 \"USB Serial\" serial=A10K1234 location=0x0213 in-use inputs-after=150ms:0x4 "
      "inputs-after=170ms:0x0\n"
      "device 6 \"USB Serial\" serial=0123456789ABCDEF location=4294967295\n",
      &cp1252FromUtf8);
  ASSERT_EQ(s.error, "");
  ASSERT_EQ(s.devices.size(), 2u);
  EXPECT_EQ(s.devices[0].serialNumber, "A10K1234");
  EXPECT_EQ(s.devices[0].location, 0x0213u);
  EXPECT_TRUE(s.devices[0].inUse);
  ASSERT_EQ(s.devices[0].laterInputs.size(), 2u);
  // Durations are kept in microseconds, the unit of the bench's clock: 150ms becomes 150000. The
  // entries keep the order of the line, which the parser requires to be strictly rising.
  EXPECT_EQ(s.devices[0].laterInputs[0].after, 150000);
  EXPECT_EQ(s.devices[0].laterInputs[0].levels, 0x4);
  EXPECT_EQ(s.devices[0].laterInputs[1].after, 170000);
  EXPECT_EQ(s.devices[0].laterInputs[1].levels, 0x0);
  // Sixteen bytes is the longest serial number accepted; the table of bad lines below has one of
  // seventeen. The location beside it is likewise the largest 32-bit value, given in decimal where
  // the first device uses hexadecimal.
  EXPECT_EQ(s.devices[1].serialNumber, "0123456789ABCDEF");
  EXPECT_EQ(s.devices[1].location, 0xFFFFFFFFu);
  EXPECT_FALSE(s.devices[1].inUse);
  EXPECT_TRUE(s.devices[1].laterInputs.empty());
}

// Each bad line is told by its number, the word it goes wrong at and what is wrong there.
TEST(Scenario, RejectsAMalformedLineAndAttachesNothing) {
  const struct {
    const char* line;
    const char* error;  // after "line 2: "
  } bad[] = {
      {"device six \"A\"", "six: a type code is a 32-bit number"},
      {"device 6 A", "A: the description goes in double quotes"},
      {"device 6 \"A", "\"A: the description has no closing quote"},
      {"device 6 \"A\" fail-everything", "fail-everything: not an option of a device"},
      {"device 6 \"A\" inputs=0x10", "inputs=0x10: levels are a number from 0 to 0xF"},
      {"device 6 \"A\" not-io=0x1F", "not-io=0x1F: pins are a number from 0 to 0xF"},
      {"device 6 \"A\" serial=", "serial=: a serial number is 1 to 16 bytes"},
      {"device 6 \"A\" serial=0123456789ABCDEFG",
       "serial=0123456789ABCDEFG: a serial number is 1 to 16 bytes"},
      {"device 6 \"\xCE\xA9 board\"", "\"\xCE\xA9 board\": not a character of code page 1252"},
      {"device 6 \"A\" serial=\xE2\x88\x9E",
       "serial=\xE2\x88\x9E: not a character of code page 1252"},
      {"device 6 \"A\" location=0x100000000",
       "location=0x100000000: a location is a 32-bit number"},
      {"device 6 \"A\" location=-1", "location=-1: a location is a 32-bit number"},
      {"device 6 \"A\" inputs-after=150:0x4",
       "inputs-after=150:0x4: write DURATION:LEVELS, as in 150ms:0x4, each later than the one "
       "before"},
      {"device 6 \"A\" inputs-after=150ms",
       "inputs-after=150ms: write DURATION:LEVELS, as in 150ms:0x4, each later than the one "
       "before"},
      {"device 6 \"A\" inputs-after=150ms:0x10",
       "inputs-after=150ms:0x10: write DURATION:LEVELS, as in 150ms:0x4, each later than the "
       "one before"},
      {"device 6 \"A\" inputs-after=150ms:0x1 inputs-after=150ms:0x2",
       "inputs-after=150ms:0x2: write DURATION:LEVELS, as in 150ms:0x4, each later than the one "
       "before"},
      {"short-list", "short-list: short-list needs a count"},
      {"short-list two", "short-list: short-list needs a count"},
      {"fail-build-list now", "now: nothing follows fail-build-list"},
      {"unplug \"A\"",
       "unplug: a line is device, bench, short-list, fail-build-list or fail-copy-list"},
      {"device 6 \"A\" cbus=io,io,io",
       "cbus=io,io,io: four function names or codes (0 to 15), CBUS0 first"},
      {"device 6 \"A\" cbus=io,io,io,io,io",
       "cbus=io,io,io,io,io: four function names or codes (0 to 15), CBUS0 first"},
      {"device 6 \"A\" cbus=io,io,io,gpio",
       "cbus=io,io,io,gpio: four function names or codes (0 to 15), CBUS0 first"},
      {"device 6 \"A\" cbus=io,io,io,16",
       "cbus=io,io,io,16: four function names or codes (0 to 15), CBUS0 first"},
      {"device 6 \"A\" eeprom=empty", "eeprom=empty: not an option of a device"},
      {"device 6 \"A\" unplugged-after=200ms",
       "unplugged-after=200ms: write AFTER:FOR, two DURATIONs, as in 200ms:300ms"},
      {"device 6 \"A\" unplugged-after=200:300ms",
       "unplugged-after=200:300ms: write AFTER:FOR, two DURATIONs, as in 200ms:300ms"},
      {"device 6 \"A\" fail-open=0", "fail-open=0: a status is 1 or more"},
      {"device 6 \"A\" fail-open=three", "fail-open=three: a status is a 32-bit number"},
      {"device 6 \"A\" fail-eeprom-read=", "fail-eeprom-read=: a status is a 32-bit number"},
  };
  for (const auto& c : bad) {
    SCOPED_TRACE(c.line);
    const Scenario s =
        parseScenario(std::string("device 6 \"Fine\"\n") + c.line + "\n", &cp1252FromUtf8);
    EXPECT_EQ(s.error, std::string("line 2: ") + c.error);
    EXPECT_TRUE(s.devices.empty());
  }
}

// Holds one bench and the clock it reads. The helpers check the status of the calls they make, so
// a test uses them where a call must succeed and calls the bench directly where it must be
// refused.
class Bench : public testing::Test {
 protected:
  // A failed ASSERT leaves this helper but not the test that called it: after a scenario that does
  // not parse, the test goes on with the devices attached before.
  void attach(const char* text) {
    const Scenario scenario = parseScenario(text, &cp1252FromUtf8);
    ASSERT_EQ(scenario.error, "");
    bench.attach(scenario);
  }
  DeviceHandle open(const char* description) { return open(DeviceKey::byDescription(description)); }
  DeviceHandle open(const DeviceKey& key) {
    DeviceHandle handle = nullptr;
    EXPECT_EQ(bench.open(key, &handle), DRIVER_OK) << (key.text ? key.text : "by location");
    return handle;
  }
  // The state starts as 0xEE so that a failed get, which writes nothing, does not pass for a
  // plausible reading of zero.
  std::uint8_t read(DeviceHandle handle) {
    std::uint8_t state = 0xEE;
    EXPECT_EQ(bench.getBitMode(handle, &state), DRIVER_OK);
    return state;
  }
  // The count goes into copyList as the room in the array and comes back as the number of records
  // delivered. The vector is cut to that number, so a short list shows up as fewer records rather
  // than as blank ones at the end.
  std::vector<DeviceInfoRecord> list() {
    std::uint32_t count = 0;
    EXPECT_EQ(bench.buildList(&count), DRIVER_OK);
    std::vector<DeviceInfoRecord> records(count);
    EXPECT_EQ(bench.copyList(records.data(), &count), DRIVER_OK);
    records.resize(count);
    return records;
  }

  // In microseconds. The bench reads it through the lambda below at the time of a call, so raising
  // it between two calls is all a test does to let time pass.
  std::int64_t now = 0;
  DeviceBench bench{[this] { return now; }};
};

TEST_F(Bench, LatchesPinsAndReadsInputsAtTheirScenarioLevel) {
  attach("device 6 \"A\" inputs=0x4\n");
  DeviceHandle a = open("A");
  EXPECT_EQ(read(a), 0x04);

  // The high half of the mask says which pins are outputs, the low half their levels. 0xA2 makes
  // CBUS1 and CBUS3 outputs (0xA) and drives CBUS1 alone High (0x2). The input CBUS2 still reads
  // High from inputs=0x4, so the levels read 0x2 + 0x4 = 0x6, and the upper half gives the
  // directions back as 0xA.
  ASSERT_EQ(bench.setBitMode(a, 0xA2, 0x20), DRIVER_OK);  // CBUS1 High, CBUS3 Low
  EXPECT_EQ(read(a) & 0x0F, 0x06);
  EXPECT_EQ(read(a) >> 4, 0x0A);
  ASSERT_EQ(bench.close(a), DRIVER_OK);

  attach("device 6 \"A\" inputs=0x4\ndevice 6 \"B\"\n");
  DeviceHandle again = open("A");
  EXPECT_NE(again, a);
  EXPECT_EQ(read(again) & 0x0F, 0x06) << "pins stay latched while the device stays attached";
  EXPECT_EQ(bench.setBitMode(again, 0x11, 0x01), 4u) << "only CBUS bit-bang mode is modelled";
}

TEST_F(Bench, APinThatIsNotAnIoPinIgnoresTheMaskAndReadsTheScenariosLevel) {
  // CBUS1 is not an I/O pin and reads Low; CBUS3 is not one either and reads High.
  attach("device 6 \"A\" not-io=0xA inputs=0x8\n");
  // Levels for mask 0xFF: CBUS0 and CBUS2 follow the drive (0x5), CBUS1 stays Low and CBUS3 adds
  // its fixed 0x8, which makes 0xD. With 0xF0 the two I/O pins go Low and 0x8 is left.
  DeviceHandle a = open("A");
  const struct {
    std::uint8_t mask;
    std::uint8_t levels;
  } cases[] = {
      {0xFF, 0x0D},  // all driven High: CBUS1 stays Low
      {0xF0, 0x08},  // all driven Low: CBUS3 stays High
      {0x22, 0x08},  // CBUS1 alone driven High; the inputs CBUS0 and CBUS2 read Low
      {0x00, 0x08},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "mask 0x" << std::hex << int{c.mask});
    ASSERT_EQ(bench.setBitMode(a, c.mask, 0x20), DRIVER_OK);
    EXPECT_EQ(read(a) & 0x0F, c.levels);
  }
}

TEST_F(Bench, AWornDeviceFailsGetsAfterItsCountAcrossOpens) {
  attach("device 6 \"A\" fail-get-after=2\n");
  std::uint8_t state = 0;
  // The first of the two gets allowed. The second comes after a new attach and a new open, so the
  // third fails only if the count belongs to the device and not to the handle or to one reading of
  // the scenario.
  read(open("A"));
  attach("device 6 \"A\" fail-get-after=2\n");
  DeviceHandle again = open("A");
  read(again);
  EXPECT_NE(bench.getBitMode(again, &state), DRIVER_OK);
}

TEST_F(Bench, ListsRecordsAsTheDriverLaysThemOut) {
  attach(
      "device 6 \"Alpha\"\n"
      "device 5 \"Other\"\n"
      "device 6 \"Ab\" unterminated\n");
  const std::vector<DeviceInfoRecord> records = list();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[1].typeCode, 5u);
  EXPECT_STREQ(records[0].description, "Alpha");
  // The length is given because this field has no NUL: reading it as a C string would run on past
  // its end. The description is repeated until the field is full.
  const std::string filled(records[2].description, DESCRIPTION_FIELD_SIZE);
  EXPECT_EQ(filled.find('\0'), std::string::npos);
  EXPECT_EQ(filled.substr(0, 4), "AbAb");
  // A program can pass back just what the list gave it, so the open has to match the filled field
  // and not the short "Ab" of the scenario.
  open(filled.c_str());

  attach("device 6 \"Alpha\"\ndevice 6 \"Beta\"\nshort-list 1\n");
  EXPECT_EQ(list().size(), 1u);
}

TEST_F(Bench, ListsAndOpensIdenticalBoardsBySerialNumberAndLocation) {
  attach(
      "device 6 \"USB Serial\" serial=A1 location=0x0213 inputs=0x1\n"
      "device 6 \"USB Serial\" serial=0123456789ABCDEF location=0x0214 in-use inputs=0x2\n"
      "device 6 \"Plain\"\n");
  const std::vector<DeviceInfoRecord> records = list();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_STREQ(records[0].serialNumber, "A1");
  EXPECT_EQ(records[0].locationId, 0x0213u);
  EXPECT_EQ(records[0].flags, 0u);
  EXPECT_EQ(std::string(records[1].serialNumber, SERIAL_NUMBER_FIELD_SIZE), "0123456789ABCDEF")
      << "sixteen characters fill the field with no NUL";
  EXPECT_EQ(records[1].flags, DEVICE_OPENED_ELSEWHERE);
  EXPECT_EQ(records[2].serialNumber[0], '\0');

  EXPECT_EQ(read(open(DeviceKey::bySerialNumber("A1"))) & 0x0F, 0x1);
  // in-use marks the record but does not refuse the open. This board is then opened again by
  // location while the first handle is still open: one process may hold several handles on a
  // board.
  EXPECT_EQ(read(open(DeviceKey::bySerialNumber("0123456789ABCDEF"))) & 0x0F, 0x2);
  EXPECT_EQ(read(open(DeviceKey::byLocation(0x0214))) & 0x0F, 0x2);
  DeviceHandle handle = nullptr;
  EXPECT_NE(bench.open(DeviceKey::bySerialNumber("A2"), &handle), DRIVER_OK);
  EXPECT_NE(bench.open(DeviceKey::bySerialNumber(""), &handle), DRIVER_OK)
      << "a device without a serial number is not opened by an empty one";
  EXPECT_NE(bench.open(DeviceKey::byLocation(0x0215), &handle), DRIVER_OK);
}

TEST_F(Bench, InputsChangeTheirLevelsAGivenTimeAfterTheFirstOpen) {
  attach("device 6 \"A\" inputs=0x0 inputs-after=150ms:0x4\n");
  // A start other than zero tells time since the first open from plain clock time: with the clock
  // at 5000000, levels timed from zero would have changed long ago. The change is due at 5150000,
  // and the reads below fall one microsecond before it and exactly on it.
  now = 5000000;
  DeviceHandle a = open("A");
  now += 149999;
  EXPECT_EQ(read(a) & 0x0F, 0x0);
  now += 1;
  EXPECT_EQ(read(a) & 0x0F, 0x4);
  ASSERT_EQ(bench.close(a), DRIVER_OK);
  attach("device 6 \"A\" inputs=0x0 inputs-after=150ms:0x4\n");
  EXPECT_EQ(read(open("A")) & 0x0F, 0x4) << "timed from the first open, not from this one";
}

TEST_F(Bench, ADevicePulledOutForAWhileIsGoneThenListedAndOpenedAgain) {
  // With the first open at 1000000, the device is gone from 1200000 up to, but not including,
  // 1500000. The steps below land on 1199999, 1200000 and 1500000, so both edges are checked.
  attach("device 6 \"A\" unplugged-after=200ms:300ms\ndevice 6 \"B\"\n");
  now = 1000000;
  DeviceHandle before = open("A");
  std::uint8_t state = 0;
  now += 199999;
  EXPECT_EQ(bench.getBitMode(before, &state), DRIVER_OK);
  EXPECT_EQ(list().size(), 2u);

  now += 1;  // pulled out
  EXPECT_NE(bench.getBitMode(before, &state), DRIVER_OK);
  EXPECT_NE(bench.setBitMode(before, 0x11, 0x20), DRIVER_OK);
  ASSERT_EQ(list().size(), 1u);
  EXPECT_EQ(fieldText(list()[0].description).text, std::string("B"));
  DeviceHandle handle = nullptr;
  EXPECT_NE(bench.open(DeviceKey::byDescription("A"), &handle), DRIVER_OK);

  now += 300000;  // plugged back in
  EXPECT_EQ(list().size(), 2u);
  DeviceHandle after = open("A");
  EXPECT_EQ(bench.getBitMode(after, &state), DRIVER_OK);
  // The device is attached and answers on the new handle, so the old one must be refused for
  // having been opened before the pull, not for the device being absent now.
  EXPECT_NE(bench.getBitMode(before, &state), DRIVER_OK) << "a handle from before stays dead";
}

TEST_F(Bench, HasAnEepromImageThatTheScenarioSets) {
  // A pin without a cbus option is io, code 10. Names and numbers may be mixed, as in
  // 15,0,io,clk6, which gives 15, 0, 10, 9. An image that is not valid yields no functions, hence
  // the empty ones.
  const struct {
    const char* line;
    EepromVerdict::Kind kind;
    CbusFunctions functions;
  } cases[] = {
      {"device 6 \"A\"", EepromVerdict::Kind::VALID, {10, 10, 10, 10}},
      {"device 6 \"A\" cbus=txled,rxled,io,pwren", EepromVerdict::Kind::VALID, {3, 2, 10, 1}},
      {"device 6 \"A\" cbus=15,0,io,clk6", EepromVerdict::Kind::VALID, {15, 0, 10, 9}},
      {"device 6 \"A\" eeprom=blank", EepromVerdict::Kind::BLANK, {}},
      {"device 6 \"A\" eeprom=bad-checksum", EepromVerdict::Kind::CHECKSUM_WRONG, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // Each case attaches a device of the same type and description, so the image must come from
    // the latest scenario; state kept across a new attach must not include it.
    attach((std::string(c.line) + "\n").c_str());
    DeviceHandle a = open("A");
    EepromWords words{};
    for (std::uint32_t offset = 0; offset < EEPROM_WORD_COUNT; ++offset) {
      ASSERT_EQ(bench.readEepromWord(a, offset, &words[offset]), DRIVER_OK);
    }
    const EepromVerdict verdict = judgeEeprom(words);
    EXPECT_EQ(verdict.kind, c.kind);
    EXPECT_EQ(verdict.functions, c.functions);
    // Offset 64 lies beyond the words the loop has just read. The word holds a known value first,
    // so that a write by the refused call would show.
    std::uint16_t word = 0x1234;
    EXPECT_NE(bench.readEepromWord(a, 64, &word), DRIVER_OK);
    EXPECT_EQ(word, 0x1234) << "a refused read writes nothing";
    ASSERT_EQ(bench.close(a), DRIVER_OK);
  }
  attach("device 6 \"A\" fail-eeprom-read\n");
  std::uint16_t word = 0;
  EXPECT_NE(bench.readEepromWord(open("A"), 0, &word), DRIVER_OK);
  EXPECT_NE(bench.readEepromWord(nullptr, 0, &word), DRIVER_OK);
}

TEST_F(Bench, RefusesUnknownClosedAndPulledHandlesAndFaultedDevices) {
  attach("device 6 \"A\"\ndevice 6 \"B\" fail-open\ndevice 6 \"C\" fail-set fail-get\n");
  // Kept through every failing get in this test, on the faulted, pulled, closed and unknown
  // handles alike, and compared once at the end.
  std::uint8_t state = 0x77;
  DeviceHandle handle = nullptr;

  EXPECT_NE(bench.open(DeviceKey::byDescription("B"), &handle), DRIVER_OK);
  EXPECT_NE(bench.open(DeviceKey::byDescription("Nowhere"), &handle), DRIVER_OK);
  // The text names a device that is attached and can be opened, so the flags alone are left as the
  // reason for the refusal.
  EXPECT_NE(bench.open({8, "A", 0}, &handle), DRIVER_OK) << "no such flags";
  EXPECT_NE(bench.open(DeviceKey::bySerialNumber(nullptr), &handle), DRIVER_OK);
  EXPECT_EQ(handle, nullptr) << "a failed open leaves the handle alone";

  DeviceHandle c = open("C");
  EXPECT_NE(bench.setBitMode(c, 0x11, 0x20), DRIVER_OK);
  EXPECT_NE(bench.getBitMode(c, &state), DRIVER_OK);

  // A is opened twice so that one handle is closed while its device is still attached, and the
  // other is open when the device goes. The new attach leaves A out, yet the second handle has to
  // be closed by the caller all the same.
  DeviceHandle closed = open("A");
  ASSERT_EQ(bench.close(closed), DRIVER_OK);
  DeviceHandle pulled = open("A");
  attach("device 6 \"C\" fail-set fail-get\n");
  EXPECT_NE(bench.setBitMode(pulled, 0x11, 0x20), DRIVER_OK);
  EXPECT_NE(bench.getBitMode(pulled, &state), DRIVER_OK);
  EXPECT_EQ(bench.close(pulled), DRIVER_OK) << "a pulled device's handle is still let go of";
  EXPECT_NE(bench.close(pulled), DRIVER_OK) << "and only once";
  // NOLINTNEXTLINE(performance-no-int-to-ptr): a handle never given out
  auto* const unknown = reinterpret_cast<DeviceHandle>(0x1234);
  const DeviceHandle refused[] = {nullptr, closed, unknown};
  for (DeviceHandle gone : refused) {
    SCOPED_TRACE(testing::Message() << "handle " << gone);
    EXPECT_NE(bench.setBitMode(gone, 0x11, 0x20), DRIVER_OK);
    EXPECT_NE(bench.getBitMode(gone, &state), DRIVER_OK);
    EXPECT_NE(bench.close(gone), DRIVER_OK);
  }
  EXPECT_EQ(state, 0x77) << "a refused call writes nothing";
}

// Two programs on one PC, each with a bench of its own, handing the shared state over as the
// library does around every call: a board open in one is refused to the other, and what one
// set the other reads.
class TwoPrograms : public testing::Test {
 protected:
  // The numbers differ so that each bench can tell its own opens from the other's, and neither is
  // 0, which stands for a device nobody has open.
  TwoPrograms() {
    const Scenario bench =
        parseScenario("device 6 \"B\" inputs=0x5\ndevice 6 \"C\"\n", &cp1252FromUtf8);
    first.attach(bench);
    second.attach(bench);
    first.runAs(100);
    second.runAs(200);
  }
  // The call in `to`, with the state as `from` left it, and the state handed back.
  template <class Call>
  DriverStatus in(DeviceBench& from, DeviceBench& to, Call call) {
    // Taking over the state before the call lets the bench see opens and pins of the other
    // program; handing it back afterwards lets the other see what the call did. Calls made
    // directly on a bench stay unknown to the other until the next handover.
    to.share(from.shared());
    const DriverStatus status = call(to);
    from.share(to.shared());
    return status;
  }
  // Reads the flags of the first record, board B in the scenario's order. It hands no state over,
  // so the answer rests on the last handover made by in().
  static std::uint32_t flagsOfFirst(DeviceBench& bench) {
    std::uint32_t count = 2;
    DeviceInfoRecord records[2]{};
    bench.copyList(records, &count);
    return records[0].flags;
  }

  DeviceBench first, second;
  DeviceHandle held = nullptr, other = nullptr;
};

TEST_F(TwoPrograms, ShareOneBoardAsTheDriverDoes) {
  ASSERT_EQ(first.open(DeviceKey::byDescription("B"), &held), DRIVER_OK);
  // 0x31 makes CBUS0 and CBUS1 outputs, CBUS0 High and CBUS1 Low. CBUS2 stays an input at the
  // scenario's High, so the second program later reads levels 0x1 + 0x4 = 0x5 under directions
  // 0x3, that is 0x35.
  ASSERT_EQ(first.setBitMode(held, 0x31, 0x20), DRIVER_OK);

  EXPECT_EQ(in(first, second,
               [&](DeviceBench& b) { return b.open(DeviceKey::byDescription("B"), &other); }),
            3u)
      << "open in another program";
  EXPECT_EQ(flagsOfFirst(second) & DEVICE_OPENED_ELSEWHERE, DEVICE_OPENED_ELSEWHERE);
  EXPECT_EQ(flagsOfFirst(first) & DEVICE_OPENED_ELSEWHERE, 0u) << "not elsewhere for its holder";
  EXPECT_EQ(in(first, second,
               [&](DeviceBench& b) { return b.open(DeviceKey::byDescription("C"), &other); }),
            DRIVER_OK)
      << "another board is free";

  ASSERT_EQ(first.close(held), DRIVER_OK);
  // Opens B, reads it and closes it again.
  const auto readB = [](DeviceBench& b, std::uint8_t& state) {
    DeviceHandle again = nullptr;
    DriverStatus status = b.open(DeviceKey::byDescription("B"), &again);
    if (status == DRIVER_OK) status = b.getBitMode(again, &state);
    // Closed even when the read failed, so that B is free again for the next call that opens it.
    if (again) b.close(again);
    return status;
  };
  std::uint8_t state = 0;
  EXPECT_EQ(in(first, second, [&](DeviceBench& b) { return readB(b, state); }), DRIVER_OK)
      << "free once closed";
  EXPECT_EQ(state, 0x35) << "CBUS0 and CBUS1 as the first program set them, CBUS2 read as input";

  SCOPED_TRACE("a board taken out of the scenario and put back starts with every pin an input");
  // Two attaches are needed: one that still named B would keep its pins and the read would give
  // 0x35 again. Just the first bench goes through them; the second learns of the reset from the
  // state handed to it before its open, and reads no outputs and the input levels 0x5.
  first.attach(parseScenario("device 6 \"C\"\n", &cp1252FromUtf8));
  first.attach(parseScenario("device 6 \"B\" inputs=0x5\ndevice 6 \"C\"\n", &cp1252FromUtf8));
  EXPECT_EQ(in(first, second, [&](DeviceBench& b) { return readB(b, state); }), DRIVER_OK);
  EXPECT_EQ(state, 0x05);
}

}  // namespace
