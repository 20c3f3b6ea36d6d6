#include "cli/performance_clock_win32.h"

#include <windows.h>

namespace {

// Older SDK headers lack it; Windows before 1803 refuses it, which is how the fallback is chosen.
constexpr DWORD HIGH_RESOLUTION_TIMER = 0x00000002;

// How early a sleep on each kind of timer ends, to spin on the counter for the rest: more than
// the timer's own lateness, so that the spin, not the timer, ends the wait.
constexpr std::int64_t HIGH_RESOLUTION_MARGIN_US = 1000;
constexpr std::int64_t RAISED_RESOLUTION_MARGIN_US = 2000;

// A wait ends only once the counter is this far past its deadline: now() is cut to the
// microsecond, and a second reader of the counter (the device's log) must see no less.
constexpr std::int64_t GUARD_US = 2;

using TimePeriod = UINT(WINAPI*)(UINT);

// timeBeginPeriod and timeEndPeriod, from the system folder only and only when needed.
TimePeriod timePeriod(HMODULE library, const char* name) {
  return library
             ? reinterpret_cast<TimePeriod>(reinterpret_cast<void*>(GetProcAddress(library, name)))
             : nullptr;
}

struct TimerResolution {
  HMODULE library = LoadLibraryExW(L"winmm.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  TimePeriod begin = timePeriod(library, "timeBeginPeriod");
  TimePeriod end = timePeriod(library, "timeEndPeriod");

  TimerResolution() {
    if (begin && end && begin(1) != 0) end = nullptr;  // not raised: nothing to lower
  }
  ~TimerResolution() {
    if (begin && end) end(1);
    if (library) FreeLibrary(library);
  }
  TimerResolution(const TimerResolution&) = delete;
  TimerResolution& operator=(const TimerResolution&) = delete;
};

std::int64_t counterFrequency() {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return frequency.QuadPart > 0 ? frequency.QuadPart : 1;
}

std::int64_t ticks() {
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  return counter.QuadPart;
}

}  // namespace

PerformanceClock::PerformanceClock()
    : m_frequency(counterFrequency()),
      m_timer(CreateWaitableTimerExW(nullptr, nullptr, HIGH_RESOLUTION_TIMER, TIMER_ALL_ACCESS)),
      m_highResolution(m_timer != nullptr) {
  if (!m_timer) m_timer = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
}

PerformanceClock::~PerformanceClock() {
  if (m_timer) CloseHandle(m_timer);
}

std::int64_t PerformanceClock::now() {
  const std::int64_t t = ticks();
  return t / m_frequency * 1000000 + t % m_frequency * 1000000 / m_frequency;
}

void PerformanceClock::sleepFor(std::int64_t microseconds) {
  if (!m_timer) {
    Sleep(static_cast<DWORD>(microseconds / 1000));
    return;
  }
  LARGE_INTEGER due;
  due.QuadPart = -microseconds * 10;  // relative, in 100 ns units
  if (SetWaitableTimer(m_timer, &due, 0, nullptr, nullptr, FALSE)) {
    WaitForSingleObject(m_timer, INFINITE);
  }
}

void PerformanceClock::sleepUntil(std::int64_t deadline) {
  const std::int64_t margin =
      m_highResolution ? HIGH_RESOLUTION_MARGIN_US : RAISED_RESOLUTION_MARGIN_US;
  const std::int64_t asleep = deadline - now() - margin;
  if (asleep > 0) {
    if (m_highResolution) {
      sleepFor(asleep);
    } else {
      const TimerResolution raised;
      sleepFor(asleep);
    }
  }
  const std::int64_t end = deadline + GUARD_US;
  while (now() < end) YieldProcessor();
}
