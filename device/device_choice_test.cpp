/*
 * Checks the choice among listed devices against one fixed rig, and the reading of a driver record
 * into a listed device. The first test puts many keys to the same rig and compares both the
 * verdict and the candidate indexes. The second builds a raw record by hand, since the rig starts
 * from finished ListedDevice values and so never passes through listedDevice.
 */
#include "device/device_choice.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Verdict = DeviceChoice::Verdict;
using Indexes = std::vector<std::size_t>;

// A rig: two boards alike but for serial number and port, a clone of one's serial number,
// devices of another kind that share a board's description, serial number or port, and boards
// of both codes the driver gives FT232R/FT245R boards.
std::vector<ListedDevice> rig() {
  // The position of each entry is what the tests expect as a candidate index, so a new entry
  // belongs at the end: inserting one earlier would shift the numbers in the table below. A new
  // entry must also not repeat a description, serial number or location that a row expects to be
  // unique.
  return {
      {"USB Serial", "A10K1234", 0x0213, false, 6},  // 0
      {"USB Serial", "CLONE", 0x0214, false, 6},     // 1
      {"Relay board", "CLONE", 0x0301, true, 6},     // 2
      {"Twin", "SHARED01", 0x0401, false, 7},        // 3: listed before its twin
      {"Twin", "SHARED01", 0x0402, false, 6},        // 4
      {"Dual port A", "D1", 0x0501, false, 4},       // 5
      {"Lamp", "", 0x0502, false, 6},                // 6: no serial number
      {"Port twin", "P1", 0x0601, false, 6},         // 7
      {"Adapter", "P2", 0x0601, false, 7},           // 8: claims the same port
      {"Classic", "C5", 0x0701, false, 5},           // 9: a board numbered 5
      {"Pair", "PA", 0x0702, false, 5},              // 10
      {"Pair", "PB", 0x0703, false, 6},              // 11
      {"Odd one", "O0", 0x0704, false, 0},           // 12
      {"Hi-speed", "H8", 0x0801, false, 8},          // 13: an FT232H
      {"Basic X", "X9", 0x0802, false, 9},           // 14: an X-series chip
      {"Seven", "S7", 0x0803, false, 7},             // 15
      {"Ten", "T10", 0x0804, false, 10},             // 16
  };
}

// The verdict depends on both the number of matches and their kinds. "Twin" matches 3 (code 7,
// another kind) and 4 (code 6, a pin device), so it is SEVERAL although only one could be opened
// as a board. "Dual port A" matches only 5 (code 4), so it is NONE, with 5 still among the
// candidates.
TEST(DeviceChoice, NamesOnlyAKeyThatMatchesOneRecordOfAllAndThatOneAPinDevice) {
  // The rows for codes 0, 7 and 10 stand just outside the accepted 5, 6, 8 and 9, so widening
  // chipOf by mistake would turn one of their NONE verdicts into ONE.
  const struct {
    const char* name;
    DeviceKey key;
    Verdict verdict;
    Indexes candidates;
  } cases[] = {
      {"a unique description", DeviceKey::byDescription("Relay board"), Verdict::ONE, {2}},
      {"a unique serial number", DeviceKey::bySerialNumber("A10K1234"), Verdict::ONE, {0}},
      {"a unique location", DeviceKey::byLocation(0x0214), Verdict::ONE, {1}},
      {"the board beside its twin, by location", DeviceKey::byLocation(0x0402), Verdict::ONE, {4}},
      {"descriptions match byte for byte",
       DeviceKey::byDescription("usb serial"),
       Verdict::NONE,
       {}},
      {"a description no record has", DeviceKey::byDescription("Scope"), Verdict::NONE, {}},
      {"only another kind has the description, and is told",
       DeviceKey::byDescription("Dual port A"),
       Verdict::NONE,
       {5}},
      {"only another kind has the serial number",
       DeviceKey::bySerialNumber("D1"),
       Verdict::NONE,
       {5}},
      {"only another kind has the location", DeviceKey::byLocation(0x0501), Verdict::NONE, {5}},
      {"an empty serial number names no device", DeviceKey::bySerialNumber(""), Verdict::NONE, {}},
      {"two boards share the description",
       DeviceKey::byDescription("USB Serial"),
       Verdict::SEVERAL,
       {0, 1}},
      {"two boards share the serial number",
       DeviceKey::bySerialNumber("CLONE"),
       Verdict::SEVERAL,
       {1, 2}},
      {"a board and another kind share the description",
       DeviceKey::byDescription("Twin"),
       Verdict::SEVERAL,
       {3, 4}},
      {"a board and another kind share the serial number",
       DeviceKey::bySerialNumber("SHARED01"),
       Verdict::SEVERAL,
       {3, 4}},
      {"a board and another kind claim the location",
       DeviceKey::byLocation(0x0601),
       Verdict::SEVERAL,
       {7, 8}},
      {"a board numbered 5, by description",
       DeviceKey::byDescription("Classic"),
       Verdict::ONE,
       {9}},
      {"a board numbered 5, by serial number", DeviceKey::bySerialNumber("C5"), Verdict::ONE, {9}},
      {"a board numbered 5, by location", DeviceKey::byLocation(0x0701), Verdict::ONE, {9}},
      {"boards numbered 5 and 6 share the description",
       DeviceKey::byDescription("Pair"),
       Verdict::SEVERAL,
       {10, 11}},
      {"a code of 0 is another kind", DeviceKey::byDescription("Odd one"), Verdict::NONE, {12}},
      {"an FT232H, by description", DeviceKey::byDescription("Hi-speed"), Verdict::ONE, {13}},
      {"an X-series board, by serial number", DeviceKey::bySerialNumber("X9"), Verdict::ONE, {14}},
      {"a code of 7 is another kind", DeviceKey::byLocation(0x0803), Verdict::NONE, {15}},
      {"a code of 10 is another kind", DeviceKey::byDescription("Ten"), Verdict::NONE, {16}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The rig is a temporary that is gone after this statement. The choice can outlive it because
    // it holds indexes and not references to the devices.
    const DeviceChoice choice = chooseDevice(rig(), c.key);
    EXPECT_EQ(choice.verdict, c.verdict);
    EXPECT_EQ(choice.candidates, c.candidates);
  }
  // An empty device list gives no candidates, so the verdict keeps its initial NONE.
  EXPECT_EQ(chooseDevice({}, DeviceKey::byDescription("Lamp")).verdict, Verdict::NONE)
      << "nothing attached";
}

TEST(DeviceChoice, ReadsARecordsTextsNoFurtherThanTheirFields) {
  // The braces zero the whole record, so the fields not set below have known values.
  DeviceInfoRecord record{};
  record.typeCode = 6;
  // Bit 0 is DEVICE_OPENED_ELSEWHERE, which must come out as `openedElsewhere`.
  record.flags = 0x1;
  record.locationId = 0x0213;
  // Both fields are filled to the last byte, leaving no NUL to stop at. Only the field sizes can
  // end the texts, at 16 and 64 characters; a read past the serial number would run on into the
  // 'D's.
  for (char& c : record.serialNumber) c = 'S';
  for (char& c : record.description) c = 'D';
  const ListedDevice device = listedDevice(record);
  EXPECT_EQ(device.serialNumber, std::string(16, 'S'));
  EXPECT_EQ(device.description, std::string(64, 'D'));
  EXPECT_TRUE(device.openedElsewhere);
  EXPECT_TRUE(device.pinDevice());
}

}  // namespace
