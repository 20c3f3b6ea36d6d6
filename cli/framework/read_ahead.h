// How far standard input is read ahead of a session, and who waits for whom: the reader reads
// while fewer than `mostHeld` bytes are held, then waits for room, which the session makes by
// taking lines (waking the reader once, when a quarter of the bound is free); the session takes
// whole lines, waits when there is none yet, and ends at the end of input or at a stop. Memory
// stays bounded whatever the caller sends. Single-threaded: the platform's reader thread and the
// session call it under one lock, and do the waiting and waking it says; they only move bytes and
// events.
#pragma once

#include <cstddef>

#include "cli/framework/input_lines.h"

// How far the reading runs ahead of the session; a caller that writes more waits, as a pipe's
// writer does, so memory for input stays well under a megabyte.
constexpr std::size_t MOST_HELD = std::size_t{64} * 1024;

class ReadAhead {
 public:
  explicit ReadAhead(InputLines::ToAnsi toAnsi, std::size_t mostHeld = MOST_HELD)
      : m_lines(toAnsi), m_mostHeld(mostHeld) {}

  // --- the reader
  // Whether it may read more now; when not, it waits for room, and is waiting from now on.
  bool mayRead();
  // Whether it waits for room: the caller is not silent, the session is behind.
  bool waitingForRoom() const { return m_waitingForRoom; }
  void arrived(const char* bytes, std::size_t size);
  void ended();
  bool hasEnded() const { return m_ended; }
  // From now on every line is dropped as it comes: only the end counts.
  void dropLines() { m_dropping = true; }

  // --- the session
  void stop() { m_stopped = true; }
  enum class Taken { LINE, NONE_YET, STOPPED, FINISHED };
  // The next line when one is there; else why there is none. `wakeReader` is set when the
  // reader waits for room and a quarter of the bound is free now.
  Taken take(InputLine& line, bool& wakeReader);

 private:
  void drop();

  InputLines m_lines;
  std::size_t m_mostHeld;
  bool m_waitingForRoom = false;
  bool m_ended = false;
  bool m_dropping = false;
  bool m_stopped = false;
};
