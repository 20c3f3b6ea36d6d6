/*
 * Runs utf8FromCodePage over texts that convert whole and texts that need the
 * character-by-character fallback, comparing the exact UTF-8 bytes.
 */
#include "cli/text_win32.h"

#include <gtest/gtest.h>

namespace {

TEST(TextWin32, GivesUtf8AndReplacesWhatTheCodePageCannotConvert) {
  const struct {
    const char* name;
    unsigned codePage;
    std::string text;
    std::string utf8;
  } cases[] = {
      {"Western Europe", 1252, "Caf\xE9 \x80", "Caf\xC3\xA9 \xE2\x82\xAC"},
      {"Japanese, whole", 932,
       "\x82\xA0"
       "A",
       "\xE3\x81\x82"
       "A"},
      {"Japanese, a lead byte without its trail", 932, "A\x82", "A\xEF\xBF\xBD"},
      {"Japanese, a byte that is no character", 932,
       "\xA0"
       "B",
       "\xEF\xBF\xBD"
       "B"},
      {"nothing", 1252, "", ""},
  };
  // Both damaged Japanese rows keep their 'A' or 'B', which shows that one bad byte costs only
  // itself.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(utf8FromCodePage(c.text, c.codePage), c.utf8);
  }
}

}  // namespace
