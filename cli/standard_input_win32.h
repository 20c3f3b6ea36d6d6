// quorrel-cli's standard input on Windows, for a session: read ahead on a thread of its own, as
// far as ReadAhead (read_ahead.h) says, so that the end of input is seen while a command runs (a
// program that drives a session and dies closes its pipes; only the end of its input is seen
// everywhere). This file only moves the bytes and the events. The thread starts at the first line
// asked for; a one-shot command never reads standard input. Lines are handed over under a lock. It
// lives as long as the process: its thread may be blocked in a read until the process ends, so it
// is never destroyed.
#pragma once

#include <windows.h>

#include "cli/framework/read_ahead.h"

class StandardInput {
 public:
  // `stop` is the event a stop sets: a wait for the next line ends when it is set.
  explicit StandardInput(HANDLE stop);
  ~StandardInput() = delete;
  StandardInput(const StandardInput&) = delete;
  StandardInput& operator=(const StandardInput&) = delete;

  // The next line; false at the end of input or once `stop` is set.
  bool readLine(InputLine& line);
  // Reads from now on only for the end and the lease: every line is dropped as it comes.
  void dropLines();
  // From now on the end of input calls `callerGone` (at once, if it has ended already).
  void callAtEnd(void (*callerGone)());
  // From now on, until the input ends, `milliseconds` with no byte arriving calls `expired`,
  // once. Time the reader spends waiting for room (the session is behind, the caller is not
  // silent) does not count.
  void leaseFor(DWORD milliseconds, void (*expired)());

 private:
  static DWORD WINAPI readAhead(void* self);
  bool startReading();
  static DWORD WINAPI watchLease(void* self);
  void readAll();
  void watch();

  HANDLE m_stop;
  HANDLE m_more = nullptr;  // a line or the end has come
  HANDLE m_room = nullptr;  // the session took a line
  HANDLE m_thread = nullptr;
  HANDLE m_arrived = nullptr;  // bytes, the end, or a wait for room: the lease starts again
  DWORD m_leaseMs = 0;
  void (*m_leaseExpired)() = nullptr;
  CRITICAL_SECTION m_lock{};
  ReadAhead m_ahead;
  void (*m_callerGone)() = nullptr;
};
