#include "cli/framework/input_lines.h"

namespace {

constexpr char UTF8_MARK[] = "\xEF\xBB\xBF";
constexpr char UTF16_MARK[] = "\xFF\xFE";
constexpr char UTF16_BIG_ENDIAN_MARK[] = "\xFE\xFF";

bool startsWith(const std::string& text, const char* mark, std::size_t size) {
  return text.compare(0, size, mark, size) == 0;
}

// Room for the carriage returns that end a line of the longest length.
constexpr std::size_t ROOM = LONGEST_LINE + 2;

// One character into the line under way, bytes or UTF-16 alike; false for the line's end. What
// comes past the room is dropped, and the line is then too long.
template <class Text>
bool grow(Text& line, typename Text::value_type c, bool& tooLong) {
  if (c == '\n') return false;
  if (line.size() < ROOM) {
    line += c;
  } else {
    tooLong = true;
  }
  return true;
}

// What a finished line is, once the carriage returns of its ending are taken off.
template <class Text>
InputLine::Kind kindOf(Text& line, bool tooLong) {
  while (!line.empty() && line.back() == '\r') line.pop_back();
  if (tooLong || line.size() > LONGEST_LINE) return InputLine::Kind::TOO_LONG;
  return line.find(typename Text::value_type{}) == Text::npos ? InputLine::Kind::TEXT
                                                              : InputLine::Kind::HAS_NUL;
}

// The length of the UTF-8 character a byte leads, or 0 for a byte that leads none.
std::size_t leadLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead < 0xE0) return 2;
  if (lead >= 0xE0 && lead < 0xF0) return 3;
  if (lead >= 0xF0 && lead < 0xF5) return 4;
  return 0;
}

// The character at `at`, and its length; 0 when the bytes there are no character (a stray or
// missing continuation, an overlong form, a surrogate, a code past U+10FFFF).
std::size_t decodeUtf8(const std::string& bytes, std::size_t at, char32_t& code) {
  const auto lead = static_cast<unsigned char>(bytes[at]);
  const std::size_t length = leadLength(lead);
  if (length == 0 || at + length > bytes.size()) return 0;
  code = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(bytes[at + i]);
    if ((next & 0xC0) != 0x80) return 0;
    code = code << 6 | (next & 0x3F);
  }
  static constexpr char32_t SHORTEST[] = {0, 0, 0x80, 0x800, 0x10000};
  const bool valid =
      code >= SHORTEST[length] && code <= 0x10FFFF && (code < 0xD800 || code >= 0xE000);
  return valid ? length : 0;
}

// Strict UTF-8 to UTF-16: false for bytes that are no character.
bool fromUtf8(const std::string& bytes, std::u16string& text) {
  text.clear();
  for (std::size_t at = 0; at < bytes.size();) {
    char32_t code = 0;
    const std::size_t length = decodeUtf8(bytes, at, code);
    if (length == 0) return false;
    if (code < 0x10000) {
      text += static_cast<char16_t>(code);
    } else {
      text += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
      text += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
    }
    at += length;
  }
  return true;
}

}  // namespace

void InputLines::add(const char* bytes, std::size_t size) {
  std::size_t at = 0;
  while (m_encoding == Encoding::UNKNOWN && at < size) {
    m_start += bytes[at++];
    decide(false);
  }
  if (m_encoding == Encoding::REFUSED) return;
  for (; at < size; ++at) {
    if (m_encoding != Encoding::UTF16) {
      addByte(bytes[at]);
    } else if (m_pendingLowByte) {
      m_pendingLowByte = false;
      addUnit(static_cast<char16_t>(static_cast<unsigned char>(m_lowByte) |
                                    static_cast<unsigned char>(bytes[at]) << 8));
    } else {
      m_lowByte = bytes[at];
      m_pendingLowByte = true;
    }
  }
}

// The marks are told apart by their first three bytes at most; input shorter than a mark is text.
void InputLines::decide(bool atEnd) {
  const std::string start = m_start;
  if (startsWith(start, UTF16_MARK, 2)) {
    m_encoding = Encoding::UTF16;
    m_start.clear();
    return;
  }
  if (startsWith(start, UTF16_BIG_ENDIAN_MARK, 2)) {
    m_encoding = Encoding::REFUSED;
    m_start.clear();
    InputLine refused;
    refused.kind = InputLine::Kind::BIG_ENDIAN_UTF16;
    m_lines.push_back(refused);
    m_held += 1;
    return;
  }
  const bool mayBeUtf8Mark = startsWith(UTF8_MARK, start.c_str(), start.size()) && start.size() < 3;
  const bool mayBeUtf16Mark = start == "\xFF" || start == "\xFE";
  if (!atEnd && (mayBeUtf8Mark || mayBeUtf16Mark)) return;
  const bool utf8 = startsWith(start, UTF8_MARK, 3);
  m_encoding = utf8 ? Encoding::UTF8 : Encoding::BYTES;
  m_start.clear();
  const std::size_t skip = utf8 ? 3 : 0;
  for (std::size_t i = skip; i < start.size(); ++i) addByte(start[i]);
}

void InputLines::addByte(char byte) {
  if (!grow(m_line, byte, m_tooLong)) finishLine();
}

void InputLines::addUnit(char16_t unit) {
  if (!grow(m_wide, unit, m_tooLong)) finishLine();
}

void InputLines::finishLine() {
  InputLine line;
  const bool wide = m_encoding == Encoding::UTF16;
  line.kind = wide ? kindOf(m_wide, m_tooLong) : kindOf(m_line, m_tooLong);
  if (m_pendingLowByte) {
    line.kind = InputLine::Kind::CUT;
  } else if (line.kind == InputLine::Kind::TEXT && m_encoding == Encoding::BYTES) {
    line.text = m_line;
  } else if (line.kind == InputLine::Kind::TEXT) {
    const bool exact = (wide || fromUtf8(m_line, m_wide)) && m_toAnsi(m_wide, line.text);
    if (!exact) {
      line.kind = InputLine::Kind::NOT_ANSI;
      line.text.clear();
    }
  }
  m_line.clear();
  m_wide.clear();
  m_tooLong = false;
  m_held += line.text.size() + 1;
  m_lines.push_back(std::move(line));
}

void InputLines::end() {
  if (m_ended) return;
  if (m_encoding == Encoding::UNKNOWN) decide(true);
  if (!m_line.empty() || !m_wide.empty() || m_tooLong || m_pendingLowByte) finishLine();
  m_pendingLowByte = false;
  m_ended = true;
}

bool InputLines::next(InputLine& line) {
  if (m_lines.empty()) return false;
  line = std::move(m_lines.front());
  m_lines.pop_front();
  m_held -= line.text.size() + 1;
  return true;
}
