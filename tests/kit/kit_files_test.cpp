/*
 * Checks the list parser on well-formed and malformed text, and the kit check against a map that
 * plays the part of the files on disk. No file is read or summed, so the sums can be made-up
 * strings.
 */
#include "tests/kit/kit_files.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Two sums, all one digit.
std::string sum(char digit) {
  std::string digits(64, digit);
  return digits;
}

TEST(KitFiles, ReadTheListInTheFormatOfSha256Sums) {
  const std::string A = sum('a');
  const std::string B = sum('b');
  // One text covers several allowances: a CRLF and a plain line end, an upper-case sum, a space
  // inside a path and a blank last line.
  const auto files = kit::parseKitFiles(A + "  simulator/FTD2XX.dll\r\n" + std::string(64, 'B') +
                                        "  e2e/app/quorrel cli.exe\n\n");
  ASSERT_TRUE(files);
  ASSERT_EQ(files->size(), 2u);
  EXPECT_EQ((*files)[0].path, "simulator/FTD2XX.dll");
  EXPECT_EQ((*files)[1].sha256, B) << "in lower case";
  EXPECT_EQ((*files)[1].path, "e2e/app/quorrel cli.exe");
  // In turn: no entries at all, one space instead of two, 63 digits, a character that is not
  // hexadecimal, and no path after the spaces.
  for (const std::string& bad : {std::string(), A + " one-space", A.substr(1) + "  short",
                                 std::string(63, 'a') + "g  not-hex", A + "  "}) {
    EXPECT_FALSE(kit::parseKitFiles(bad)) << bad;
  }
}

TEST(KitFiles, NameTheFirstFileMissingOrChanged) {
  const std::string A = sum('a');
  const std::string B = sum('b');
  const std::vector<kit::KitFile> files{{A, "quorrel.exe"}, {B, "simulator/FTD2XX.dll"}};
  const struct {
    const char* name;
    std::map<std::string, std::string> present;
    std::string fault;
  } cases[] = {
      {"whole", {{"quorrel.exe", A}, {"simulator/FTD2XX.dll", B}}, ""},
      {"the simulator deleted",
       {{"quorrel.exe", A}},
       "the kit is incomplete: simulator/FTD2XX.dll is missing; unzip the kit again"},
      {"a program replaced",
       {{"quorrel.exe", B}, {"simulator/FTD2XX.dll", B}},
       "the kit has been changed: quorrel.exe is not the one it came with; unzip the kit again"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(kit::kitFault(files,
                            [&](const std::string& path) -> std::optional<std::string> {
                              // A path absent from the map stands for a missing file, which
                              // kitFault tells apart from a differing sum.
                              const auto found = c.present.find(path);
                              if (found == c.present.end()) return std::nullopt;
                              return found->second;
                            }),
              c.fault);
  }
}

}  // namespace
