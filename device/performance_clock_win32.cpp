#include "device/performance_clock_win32.h"

#include <windows.h>

#include <optional>

#include "device/counter_time.h"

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

}  // namespace

std::int64_t performanceCounterNow() {
  static const std::int64_t frequency = counterFrequency();
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  return counterMicroseconds(counter.QuadPart, frequency);
}

PerformanceClock::PerformanceClock(void* stop)
    : m_timer(CreateWaitableTimerExW(nullptr, nullptr, HIGH_RESOLUTION_TIMER, TIMER_ALL_ACCESS)),
      m_stop(stop),
      m_highResolution(m_timer != nullptr) {
  if (!m_timer) m_timer = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
}

PerformanceClock::~PerformanceClock() {
  if (m_timer) CloseHandle(m_timer);
}

std::int64_t PerformanceClock::now() {
  return performanceCounterNow();
}

bool PerformanceClock::sleepFor(std::int64_t microseconds) {
  // Without a high-resolution timer, the system timer is raised to 1 ms for this sleep only.
  std::optional<TimerResolution> raised;
  if (!m_highResolution) raised.emplace();
  HANDLE events[] = {m_timer, m_stop};
  LARGE_INTEGER due;
  due.QuadPart = -microseconds * 10;  // relative, in 100 ns units
  if (m_timer && SetWaitableTimer(m_timer, &due, 0, nullptr, nullptr, FALSE)) {
    return WaitForMultipleObjects(m_stop ? 2 : 1, events, FALSE, INFINITE) == WAIT_OBJECT_0;
  }
  // No timer: whole milliseconds, rounded up so that the wait is not cut short.
  const auto milliseconds = static_cast<DWORD>((microseconds + 999) / 1000);
  if (!m_stop) {
    Sleep(milliseconds);
    return true;
  }
  return WaitForSingleObject(m_stop, milliseconds) == WAIT_TIMEOUT;
}

void PerformanceClock::sleepUntil(std::int64_t deadline) {
  // The timer may fire a little before the counter says the time has come: sleep the rest too.
  for (std::int64_t left = deadline - now(); left > 0; left = deadline - now()) {
    if (!sleepFor(left)) return;
  }
}

void PerformanceClock::waitPreciselyUntil(std::int64_t deadline) {
  const std::int64_t margin =
      m_highResolution ? HIGH_RESOLUTION_MARGIN_US : RAISED_RESOLUTION_MARGIN_US;
  const std::int64_t asleep = deadline - now() - margin;
  if (asleep > 0 && !sleepFor(asleep)) return;
  const std::int64_t end = deadline + GUARD_US;
  while (now() < end) YieldProcessor();
}
