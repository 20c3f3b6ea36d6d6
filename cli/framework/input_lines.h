// Standard input as a session reads it: bytes in whatever chunks they come, cut into lines. A line
// ends at LF; the carriage returns before it are part of its ending (CR LF, and the CR CR LF some
// editors write). Without a byte-order mark the bytes are the ANSI code page's, as they are. After
// the UTF-8 mark the input is UTF-8, after the UTF-16 little-endian one (what PowerShell 5's >
// writes) UTF-16, and each line is converted to the ANSI code page exactly: a line with a
// character the code page lacks, or that is not valid in its encoding, is given as NOT_ANSI,
// never as a look-alike. Memory stays bounded whatever arrives: a
// line longer than LONGEST_LINE bytes (its ending not counted) is read to its end and dropped,
// and given as TOO_LONG; a line holding a NUL byte is given as HAS_NUL; UTF-16 input that ends
// in the middle of a character ends in a CUT line, so that no byte is dropped unsaid. Input that
// starts with the UTF-16 big-endian mark is refused as a whole: one BIG_ENDIAN_UTF16 line, and
// every byte after it dropped. Time is linear in the input: each byte is looked at once.
// Single-threaded; the Windows host feeds it from a thread of its own under a lock.
#pragma once

#include <cstddef>
#include <deque>
#include <string>

constexpr std::size_t LONGEST_LINE = 4096;

struct InputLine {
  enum class Kind { TEXT, TOO_LONG, HAS_NUL, NOT_ANSI, CUT, BIG_ENDIAN_UTF16 };
  Kind kind = Kind::TEXT;
  std::string text;  // TEXT: the line without its ending
};

class InputLines {
 public:
  // A line of UTF-16 text in the ANSI code page, exactly; false when a character has no exact
  // form there.
  using ToAnsi = bool (*)(const std::u16string& text, std::string& ansi);
  explicit InputLines(ToAnsi toAnsi) : m_toAnsi(toAnsi) {}

  void add(const char* bytes, std::size_t size);
  // No more bytes: what is left, if anything, is the last line.
  void end();

  // The next whole line, if one is there.
  bool next(InputLine& line);
  // end() was called and every line has been taken.
  bool finished() const { return m_ended && m_lines.empty(); }
  // Bytes held, in whole lines and the one under way.
  std::size_t held() const { return m_held + m_line.size() + m_wide.size() * 2; }

 private:
  enum class Encoding { UNKNOWN, BYTES, UTF8, UTF16, REFUSED };
  void decide(bool atEnd);
  void addByte(char byte);
  void addUnit(char16_t unit);
  void finishLine();

  ToAnsi m_toAnsi;
  Encoding m_encoding = Encoding::UNKNOWN;
  std::string m_start;  // the first bytes, until the encoding is known
  std::string m_line;
  std::u16string m_wide;
  bool m_pendingLowByte = false;
  char m_lowByte = 0;
  bool m_tooLong = false;
  bool m_ended = false;
  std::deque<InputLine> m_lines;
  std::size_t m_held = 0;
};
