#include "cli/framework/input_lines.h"

namespace {

constexpr char UTF8_MARK[] = "\xEF\xBB\xBF";
constexpr char UTF16_MARK[] = "\xFF\xFE";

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

}  // namespace

void InputLines::add(const char* bytes, std::size_t size) {
  std::size_t at = 0;
  while (m_encoding == Encoding::UNKNOWN && at < size) {
    m_start += bytes[at++];
    decide(false);
  }
  for (; at < size; ++at) {
    if (m_encoding == Encoding::BYTES) {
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
  const bool mayBeUtf8Mark = startsWith(UTF8_MARK, start.c_str(), start.size()) && start.size() < 3;
  const bool mayBeUtf16Mark = start == "\xFF";
  if (!atEnd && (mayBeUtf8Mark || mayBeUtf16Mark)) return;
  m_encoding = Encoding::BYTES;
  m_start.clear();
  const std::size_t skip = startsWith(start, UTF8_MARK, 3) ? 3 : 0;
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
  if (line.kind == InputLine::Kind::TEXT) line.text = wide ? m_toAnsi(m_wide) : m_line;
  m_line.clear();
  m_wide.clear();
  m_tooLong = false;
  m_held += line.text.size() + 1;
  m_lines.push_back(std::move(line));
}

void InputLines::end() {
  if (m_ended) return;
  if (m_encoding == Encoding::UNKNOWN) decide(true);
  if (!m_line.empty() || !m_wide.empty() || m_tooLong) finishLine();
  m_ended = true;
}

bool InputLines::next(InputLine& line) {
  if (m_lines.empty()) return false;
  line = std::move(m_lines.front());
  m_lines.pop_front();
  m_held -= line.text.size() + 1;
  return true;
}
