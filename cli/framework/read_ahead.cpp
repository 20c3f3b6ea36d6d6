#include "cli/framework/read_ahead.h"

bool ReadAhead::mayRead() {
  m_waitingForRoom = m_lines.held() >= m_mostHeld;
  return !m_waitingForRoom;
}

void ReadAhead::arrived(const char* bytes, std::size_t size) {
  m_lines.add(bytes, size);
  drop();
}

void ReadAhead::ended() {
  m_lines.end();
  m_ended = true;
  drop();
}

void ReadAhead::drop() {
  InputLine dropped;
  while (m_dropping && m_lines.next(dropped)) {
  }
}

ReadAhead::Taken ReadAhead::take(InputLine& line, bool& wakeReader) {
  wakeReader = false;
  if (m_lines.next(line)) {
    // A reader that waits for room is woken once a quarter of the bound is free again, and once:
    // each wake is a call into the system, and a wake for every line taken would make one a line.
    if (m_waitingForRoom && m_lines.held() <= m_mostHeld - m_mostHeld / 4) {
      wakeReader = true;
      m_waitingForRoom = false;
    }
    return Taken::LINE;
  }
  if (m_stopped) return Taken::STOPPED;
  return m_lines.finished() ? Taken::FINISHED : Taken::NONE_YET;
}
