/*
 * Feeds bytes to InputLines and compares the lines that come out with those expected. Each object
 * goes through the calls a host makes: add() for the bytes in chunks, end() when no more come, and
 * next() until it gives none. A table of inputs covers encodings, endings and lengths, each run at
 * three chunk sizes to show that the cutting does not depend on where a chunk ends. Two further
 * tests watch held(), the count by which ReadAhead bounds memory. The conversion passed in is
 * latin1, so the results do not hang on the code page of the machine running them.
 */
#include "cli/framework/input_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/latin1_code_page.h"

namespace {

using Kind = InputLine::Kind;

// Each line as the session sees it: its text, or what is wrong with it.
std::vector<std::string> linesOf(InputLines& input) {
  // Kinds other than TEXT become words in parentheses, so one vector of strings can state both
  // texts and faults. next() takes each line out, so a second call gives only lines that came
  // since.
  std::vector<std::string> lines;
  InputLine line;
  while (input.next(line)) {
    lines.push_back(line.kind == Kind::TEXT               ? line.text
                    : line.kind == Kind::TOO_LONG         ? "(too long)"
                    : line.kind == Kind::HAS_NUL          ? "(NUL)"
                    : line.kind == Kind::CUT              ? "(cut)"
                    : line.kind == Kind::BIG_ENDIAN_UTF16 ? "(big-endian)"
                                                          : "(not ANSI)");
  }
  return lines;
}

std::string utf16(const std::u16string& text) {
  // The little-endian mark comes first, even for empty text: utf16(u"") is these two bytes alone,
  // to which a case can append a stray byte.
  std::string bytes = "\xFF\xFE";
  for (char16_t unit : text) {
    // Low byte before high byte: U+20AC is written as 0xAC, 0x20.
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

TEST(InputLines, CutsLinesWhateverTheirEncodingEndingOrLength) {
  // The limit is 4096 bytes: 5000 is well past it, while the 4096 of the next string must still
  // come out as text, even with CR LF after it.
  const std::string longLine(5000, 'x');
  const std::string longest(LONGEST_LINE, 'y');
  // Inputs holding a NUL are built with an explicit length, since a string made from a bare
  // literal stops at the first NUL: the big-endian case is 2 bytes of mark and 10 units of 2, so
  // 22.
  const struct {
    const char* name;
    std::string input;
    std::vector<std::string> lines;
  } cases[] = {
      {"LF and CR LF", "read\nset CBUS0=low\r\n", {"read", "set CBUS0=low"}},
      {"CR CR LF is a line ending too", "read\r\r\n\r\r\nquit\n", {"read", "", "quit"}},
      {"the last line may lack its ending", "read\nquit", {"read", "quit"}},
      {"a UTF-8 mark is skipped", "\xEF\xBB\xBFset CBUS0=low\n", {"set CBUS0=low"}},
      {"a UTF-8 mark alone", "\xEF\xBB\xBF", {}},
      {"bytes like the mark's later are text", "read\n\xEF\xBB\xBF\n", {"read", "\xEF\xBB\xBF"}},
      {"a lone 0xFF is text", "\xFF\n", {"\xFF"}},
      {"a lone 0xFE is text", "\xFE\n", {"\xFE"}},
      {"UTF-16 big-endian is refused whole, its bytes dropped",
       std::string("\xFE\xFF\0r\0e\0a\0d\0\r\0\n\0q\0u\0i\0t", 22),
       {"(big-endian)"}},
      {"UTF-8 with its mark, converted",
       "\xEF\xBB\xBF"
       "Caf\xC3\xA9\nread\n",
       {"Caf\xE9", "read"}},
      {"UTF-8: a character the code page lacks is never a look-alike",
       "\xEF\xBB\xBF\xCE\xA9mega rig\n\xEF\xBC\x82\nread\n",
       {"(not ANSI)", "(not ANSI)", "read"}},
      {"UTF-8: bytes that are no character",
       "\xEF\xBB\xBF\xE9t\n\xC0\xAF\n\xED\xA0\x80\n\xF4\x90\x80\x80\n\xC3\n",
       {"(not ANSI)", "(not ANSI)", "(not ANSI)", "(not ANSI)", "(not ANSI)"}},
      {"UTF-16 with its mark, converted",
       utf16(u"set CBUS0=low\r\nCaf\u00E9\r\n"),
       {"set CBUS0=low", "Caf\xE9"}},
      {"UTF-16: a character the code page lacks is never a look-alike",
       utf16(u"\u20AC\r\n\uFF02--serial\r\nread\r\n"),
       {"(not ANSI)", "(not ANSI)", "read"}},
      {"UTF-16 that ends in the middle of a character: the line is cut, not dropped",
       utf16(u"read\r\nquit") + "\x0D",
       {"read", "(cut)"}},
      {"UTF-16: one stray byte after the mark", utf16(u"") + "s", {"(cut)"}},
      {"UTF-16: a stray byte after a whole line", utf16(u"read\r\n") + "q", {"read", "(cut)"}},
      {"UTF-8 whose last bytes are no character",
       "\xEF\xBB\xBFread\nqu\xC3",
       {"read", "(not ANSI)"}},
      {"without a mark, bytes are the code page's as they are",
       "s\xE9t\n\xCE\xA9\n",
       {"s\xE9t", "\xCE\xA9"}},
      {"a NUL makes the line unusable, not the next",
       std::string("se\0t\nread\n", 10),
       {"(NUL)", "read"}},
      {"a line too long, and the one after it", longLine + "\nread\n", {"(too long)", "read"}},
      {"the longest line, with CR LF", longest + "\r\n", {longest}},
      {"one more than the longest", longest + "z\n", {"(too long)"}},
      {"too long at the end of input", longLine, {"(too long)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The first size gives the whole input in one add(). Size 1 splits every mark, CR LF and
    // multi-byte character. Size 3 ends the first chunk right after a UTF-8 mark, but between the
    // two bytes of the first UTF-16 unit.
    for (std::size_t chunk : {c.input.size() + 1, std::size_t{1}, std::size_t{3}}) {
      SCOPED_TRACE("in chunks of " + std::to_string(chunk));
      // A new object for each run, because the encoding is settled once from the first bytes and
      // end() closes the input.
      InputLines input(latin1);
      for (std::size_t at = 0; at < c.input.size(); at += chunk) {
        input.add(c.input.data() + at, std::min(chunk, c.input.size() - at));
      }
      // Must come before the lines are taken: in "read\nquit" the second line has no LF and is
      // only given once the input has ended.
      input.end();
      EXPECT_EQ(linesOf(input), c.lines);
      EXPECT_TRUE(input.finished());
    }
  }
}

// 32 chunks of 1048576 bytes arrive without one LF. The bound is checked after every chunk, so
// text kept beyond the longest line would show at once.
TEST(InputLines, HoldsNoMoreThanOneLongestLineWhileALineWithoutAnEndArrives) {
  InputLines input(latin1);
  const std::string megabyte(1 << 20, 'x');
  for (int i = 0; i < 32; ++i) {
    input.add(megabyte.data(), megabyte.size());
    EXPECT_LE(input.held(), LONGEST_LINE + 2);
  }
  InputLine line;
  EXPECT_FALSE(input.next(line)) << "no line until its end comes";
  // The LF ends the overlong line, which is only now given as TOO_LONG, and "read" after it shows
  // that the next line starts afresh.
  input.add("\nread\n", 6);
  EXPECT_EQ(linesOf(input), (std::vector<std::string>{"(too long)", "read"}));
  // Every line is taken, but end() was not called, so more may still come.
  EXPECT_FALSE(input.finished());
}

TEST(InputLines, HoldsNothingOnceEveryLineIsTaken) {
  InputLines input(latin1);
  // One line of each sort that is counted differently: text, text with CR LF, an empty line, one
  // too long and one with a NUL.
  const std::string lines = "read\n" + std::string(100, 'x') + "\r\n\n" + std::string(5000, 'y') +
                            "\n" + std::string("s\0t\n", 4);
  // The same object is used for all rounds, so a count that is a little off for some kind of line
  // would build up instead of passing unseen.
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    input.add(lines.data(), lines.size());
    EXPECT_GT(input.held(), 0U);
    InputLine line;
    while (input.next(line)) {
    }
    // ReadAhead::mayRead() compares held() with its bound, so bytes still counted after their
    // lines are gone would use up room for good.
    EXPECT_EQ(input.held(), 0U) << "a reader that waits for room would wait for ever";
  }
}

}  // namespace
