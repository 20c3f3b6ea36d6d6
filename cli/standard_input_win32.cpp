/*
 * Feeds a session from standard input through one ReadAhead, m_ahead, that is touched only under
 * m_lock. A reader thread puts bytes in, readLine takes lines out, and a lease thread watches for
 * silence. Each waits on its own event: m_room wakes the reader, m_more the caller, m_arrived the
 * lease. Waits for these events are made with the lock released, and the state is looked at again
 * after waking.
 */
#include "cli/standard_input_win32.h"

#include <string>

#include "device/code_page_text_win32.h"

namespace {

// A line read as UTF-16 or UTF-8, in the ANSI code page the driver's text is in, exactly.
bool inAnsi(const std::u16string& text, std::string& ansi) {
  // wchar_t is 16 bits wide on Windows, so the UTF-16 units are viewed in place.
  return exactlyInCodePage(reinterpret_cast<const wchar_t*>(text.data()), text.size(), CP_ACP,
                           ansi);
}

// Holds the lock for a scope, so a break, continue or return inside it still releases.
class Locked {
 public:
  explicit Locked(CRITICAL_SECTION& lock) : m_lock(lock) { EnterCriticalSection(&m_lock); }
  ~Locked() { LeaveCriticalSection(&m_lock); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;

 private:
  CRITICAL_SECTION& m_lock;
};

}  // namespace

// The events are auto-reset and start unset: a set made while nobody waits is kept for the next
// wait, so a wake-up between unlocking and waiting is not lost.
StandardInput::StandardInput(HANDLE stop)
    : m_stop(stop),
      m_more(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
      m_room(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
      m_arrived(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
      m_ahead(&inAnsi) {
  InitializeCriticalSection(&m_lock);
}

DWORD WINAPI StandardInput::readAhead(void* self) {
  static_cast<StandardInput*>(self)->readAll();
  return 0;
}

void StandardInput::readAll() {
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  for (;;) {
    for (;;) {
      {
        const Locked locked(m_lock);
        if (m_ahead.mayRead()) break;
      }
      WaitForSingleObject(m_room, INFINITE);
    }
    // The lease counts from here: the reader is ready for more.
    SetEvent(m_arrived);
    char chunk[4096];
    DWORD read = 0;
    // Whatever has come, not a whole buffer: a pipe's writer waits for the reply.
    const bool more = ReadFile(input, chunk, sizeof chunk, &read, nullptr) && read > 0;
    // Copied under the lock but called after it is released, so the callback does not hold up the
    // other threads.
    void (*callerGone)() = nullptr;
    {
      const Locked locked(m_lock);
      if (more) {
        m_ahead.arrived(chunk, read);
      } else {
        m_ahead.ended();
        callerGone = m_callerGone;
      }
    }
    SetEvent(m_more);
    SetEvent(m_arrived);
    if (!more) {
      if (callerGone) callerGone();
      return;
    }
  }
}

bool StandardInput::startReading() {
  // A failed CreateThread leaves m_thread null, so the next call tries again.
  if (!m_thread && m_more && m_room) {
    m_thread = CreateThread(nullptr, 0, &StandardInput::readAhead, this, 0, nullptr);
  }
  return m_thread != nullptr;
}

void StandardInput::dropLines() {
  {
    const Locked locked(m_lock);
    m_ahead.dropLines();
  }
  startReading();
}

bool StandardInput::readLine(InputLine& line) {
  if (!startReading()) return false;
  for (;;) {
    ReadAhead::Taken taken = ReadAhead::Taken::NONE_YET;
    bool wakeReader = false;
    {
      const Locked locked(m_lock);
      taken = m_ahead.take(line, wakeReader);
      // The stop is looked at only when no line is there: each look is a call into the system.
      if (taken == ReadAhead::Taken::NONE_YET && WaitForSingleObject(m_stop, 0) == WAIT_OBJECT_0) {
        m_ahead.stop();
        taken = m_ahead.take(line, wakeReader);
      }
    }
    if (wakeReader) SetEvent(m_room);
    if (taken == ReadAhead::Taken::LINE) return true;
    if (taken != ReadAhead::Taken::NONE_YET) return false;
    HANDLE events[] = {m_more, m_stop};
    WaitForMultipleObjects(2, events, FALSE, INFINITE);
  }
}

// Storing the callback and testing for the end share one lock: either the reader finds the
// callback, or this call finds the end.
void StandardInput::callAtEnd(void (*callerGone)()) {
  bool ended = false;
  {
    const Locked locked(m_lock);
    m_callerGone = callerGone;
    ended = m_ahead.hasEnded();
  }
  if (ended) callerGone();
}

void StandardInput::leaseFor(DWORD milliseconds, void (*expired)()) {
  m_leaseMs = milliseconds;
  m_leaseExpired = expired;
  if (!m_arrived) return;
  HANDLE watcher = CreateThread(nullptr, 0, &StandardInput::watchLease, this, 0, nullptr);
  if (watcher) CloseHandle(watcher);
}

DWORD WINAPI StandardInput::watchLease(void* self) {
  static_cast<StandardInput*>(self)->watch();
  return 0;
}

void StandardInput::watch() {
  for (;;) {
    // With a lease of 5000 ms, bytes at 4000 ms begin a new wait, which expires at 9000 ms at the
    // earliest.
    const bool silent = WaitForSingleObject(m_arrived, m_leaseMs) == WAIT_TIMEOUT;
    {
      const Locked locked(m_lock);
      if (m_ahead.hasEnded()) return;
      if (!silent || m_ahead.waitingForRoom()) continue;
    }
    m_leaseExpired();
    return;
  }
}
