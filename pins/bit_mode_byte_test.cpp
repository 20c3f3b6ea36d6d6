/*
 * Checks both conversions of the bit-mode byte against tables of literal values, so that swapped
 * nibbles or a reversed pin order show up as a wrong byte or level.
 */
#include "pins/bit_mode_byte.h"

#include <gtest/gtest.h>

namespace {

struct Pin {
  bool output;
  bool high;
};

// The arguments go in pin order: p0 ends up in bits 0 and 4 of the mask, p3 in bits 3 and 7.
PinSettings settingsOf(Pin p0, Pin p1, Pin p2, Pin p3) {
  PinSettings settings;
  const Pin pins[] = {p0, p1, p2, p3};
  for (int n = 0; n < CBUS_PIN_COUNT; ++n) settings.pins[n] = {pins[n].output, pins[n].high};
  return settings;
}

// The two input constants differ only in the level chosen, which must not change the mask.
constexpr Pin IN_HIGH{false, true};
constexpr Pin IN_LOW{false, false};
constexpr Pin OUT_HIGH{true, true};
constexpr Pin OUT_LOW{true, false};

TEST(EncodePinMask, GivesTheDirectionAndLevelOfEveryPin) {
  struct Case {
    const char* name = "";
    PinSettings settings;
    std::uint8_t mask = 0;
  } cases[] = {
      {"all inputs", settingsOf(IN_HIGH, IN_HIGH, IN_HIGH, IN_HIGH), 0x00},
      {"all inputs with Low shown", settingsOf(IN_LOW, IN_LOW, IN_LOW, IN_LOW), 0x00},
      {"all outputs High", settingsOf(OUT_HIGH, OUT_HIGH, OUT_HIGH, OUT_HIGH), 0xFF},
      {"all outputs Low", settingsOf(OUT_LOW, OUT_LOW, OUT_LOW, OUT_LOW), 0xF0},
      {"CBUS1 High, CBUS3 Low", settingsOf(IN_HIGH, OUT_HIGH, IN_HIGH, OUT_LOW), 0xA2},
      {"CBUS0 only, High", settingsOf(OUT_HIGH, IN_HIGH, IN_HIGH, IN_HIGH), 0x11},
      {"CBUS1 only, Low", settingsOf(IN_HIGH, OUT_LOW, IN_LOW, IN_HIGH), 0x20},
      {"CBUS2 only, High", settingsOf(IN_LOW, IN_LOW, OUT_HIGH, IN_LOW), 0x44},
      {"CBUS3 only, High", settingsOf(IN_HIGH, IN_HIGH, IN_HIGH, OUT_HIGH), 0x88},
      {"CBUS0 input shown High beside CBUS2 Low", settingsOf(IN_HIGH, IN_HIGH, OUT_LOW, IN_HIGH),
       0x40},
  };
  // CBUS1 High gives 0x22 and CBUS3 Low gives 0x80, together 0xA2. EXPECT_EQ does not stop the
  // loop, so the rows after a failing one still run.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(encodePinMask(c.settings), c.mask);
  }
}

TEST(DecodePinLevels, ReadsBitsZeroToThreeAndIgnoresTheRest) {
  struct Case {
    std::uint8_t state;
    std::array<bool, 4> high;
  } cases[] = {
      {0x00, {false, false, false, false}}, {0xF5, {true, false, true, false}},
      {0x05, {true, false, true, false}},   {0x0A, {false, true, false, true}},
      {0x03, {true, true, false, false}},   {0xFF, {true, true, true, true}},
      {0xF0, {false, false, false, false}},
  };
  for (const Case& c : cases) {
    // The cast to int makes the stream print a number; a std::uint8_t would come out as a
    // character.
    SCOPED_TRACE(testing::Message() << "state 0x" << std::hex << int{c.state});
    EXPECT_EQ(decodePinLevels(c.state).high, c.high);
  }
}

}  // namespace
