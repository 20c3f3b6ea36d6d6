#include "device/eeprom_image.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using Kind = EepromVerdict::Kind;

constexpr std::uint8_t IO = CBUS_IO_FUNCTION;

EepromWords blank() {
  EepromWords words;
  words.fill(0xFFFF);
  return words;
}

EepromWords flipped(EepromWords words, std::size_t word, int bit) {
  words[word] = static_cast<std::uint16_t>(words[word] ^ 1u << bit);
  return words;
}

// Worked by hand from the rule (start at 0xAAAA; XOR each of words 0 to 62, then rotate left by
// one): every word zero but word 0, which is 0x0001.
TEST(EepromImage, TheChecksumIsTheRotatingXorOfTheFirstSixtyThreeWords) {
  EepromWords words{};
  EXPECT_EQ(eepromChecksum(words), 0x5555) << "0xAAAA rotated an odd number of times";
  words[0] = 0x0001;
  // 0xAAAB rotated left 63 times = rotated right once: 0xD555.
  EXPECT_EQ(eepromChecksum(words), 0xD555);
  words[63] = 0x1234;
  EXPECT_EQ(eepromChecksum(words), 0xD555) << "word 63 is not summed";
}

TEST(EepromImage, TellsValidBlankAndCorruptedImagesApart) {
  const EepromWords allIo = eepromImage({IO, IO, IO, IO});
  const EepromWords factory = eepromImage({3, 2, 0, 1});
  const struct {
    const char* name;
    EepromWords words;
    Kind kind;
    CbusFunctions functions;
  } cases[] = {
      {"valid, all four I/O", allIo, Kind::VALID, {IO, IO, IO, IO}},
      {"valid, other functions", factory, Kind::VALID, {3, 2, 0, 1}},
      {"blank", blank(), Kind::BLANK, {}},
      {"one bit flipped in the CBUS word",
       flipped(allIo, CBUS_FUNCTIONS_WORD, 5),
       Kind::CHECKSUM_WRONG,
       {}},
      {"one bit flipped in another data word", flipped(factory, 40, 15), Kind::CHECKSUM_WRONG, {}},
      {"one bit flipped in the checksum word", flipped(allIo, 63, 0), Kind::CHECKSUM_WRONG, {}},
      {"blank but for one word", flipped(blank(), 10, 0), Kind::CHECKSUM_WRONG, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const EepromVerdict verdict = judgeEeprom(c.words);
    EXPECT_EQ(verdict.kind, c.kind);
    EXPECT_EQ(verdict.functions, c.functions);
  }
}

// check prints these names and the simulator reads them back: two codes must never share one,
// and the code quorrel needs is "io".
TEST(EepromImage, GivesEveryCodeANameOfItsOwn) {
  std::set<std::string> names;
  for (int code = 0; code < 256; ++code) {
    EXPECT_TRUE(names.insert(cbusFunctionName(static_cast<std::uint8_t>(code))).second) << code;
  }
  const struct {
    std::uint8_t code;
    const char* name;
  } known[] = {{CBUS_IO_FUNCTION, "io"}, {3, "txled"}, {13, "code-13"}, {255, "code-255"}};
  for (const auto& k : known) EXPECT_EQ(cbusFunctionName(k.code), k.name) << int{k.code};
}

TEST(EepromImage, ReadsEachPinsFunctionFromItsFourBitsOfWordTen) {
  EepromWords words{};
  words[CBUS_FUNCTIONS_WORD] = 0x1A3F;  // CBUS0=15, CBUS1=3, CBUS2=10, CBUS3=1
  words[63] = eepromChecksum(words);
  EXPECT_EQ(judgeEeprom(words).functions, (CbusFunctions{15, 3, 10, 1}));
}

}  // namespace
