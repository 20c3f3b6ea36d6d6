/*
 * Splits byte strings with Windows' own conversion tables and compares both the length and the
 * code of each character. The code pages are given by number, so the results do not depend on the
 * ANSI code page of the machine. In each row the lengths add up to the size of the text, broken
 * input included.
 */
#include "device/code_page_text_win32.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// Pairs can be compared with == and printed by the test library when a row fails.
std::vector<std::pair<std::size_t, char32_t>> split(const TextCharacters& characters) {
  std::vector<std::pair<std::size_t, char32_t>> parts;
  for (const TextCharacter& character : characters)
    parts.emplace_back(character.bytes, character.code);
  return parts;
}

// Some literals are split after a hex escape because the next letter is itself a hex digit:
// "\xA0B" would be read as one escape.
TEST(TextWin32, SplitsATextIntoTheCodePagesCharactersAndMarksWhatDoesNotConvert) {
  const struct {
    const char* name;
    unsigned codePage;
    std::string text;
    std::vector<std::pair<std::size_t, char32_t>> characters;
  } cases[] = {
      {"Western Europe",
       1252,
       "Caf\xE9 \x80",
       {{1, 'C'}, {1, 'a'}, {1, 'f'}, {1, 0xE9}, {1, ' '}, {1, 0x20AC}}},
      // Of 0x80-0x9F only five bytes are C1 controls in 1252; the others are letters.
      {"Western Europe, C1 and a letter", 1252, "\x9D\x85", {{1, 0x9D}, {1, 0x2026}}},
      {"Japanese, whole",
       932,
       "\x82\xA0"
       "A",
       {{2, 0x3042}, {1, 'A'}}},
      {"Japanese, a lead byte without its trail", 932, "A\x82", {{1, 'A'}, {1, 0xFFFD}}},
      {"Japanese, a byte that is no character",
       932,
       "\xA0"
       "B",
       {{1, 0xFFFD}, {1, 'B'}}},
      {"UTF-8, a right-to-left override and a C1 control",
       65001,
       "\xE2\x80\xAE"
       "b\xC2\x9B",
       {{3, 0x202E}, {1, 'b'}, {2, 0x9B}}},
      {"UTF-8, beyond the first plane", 65001, "\xF0\x9F\x94\x8C", {{4, 0x1F50C}}},
      {"UTF-8, a broken sequence",
       65001,
       "\xE2"
       "AB",
       {{1, 0xFFFD}, {1, 'A'}, {1, 'B'}}},
      {"nothing", 1252, "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(split(charactersInCodePage(c.text, c.codePage)), c.characters);
  }
}

}  // namespace
