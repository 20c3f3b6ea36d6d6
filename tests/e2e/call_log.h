// Reading the simulator's call log: one line per driver call, "operation key=value ...".
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Each line without the times its call began and ended (" t=MICROSECONDS end=MICROSECONDS" at
// its end).
std::vector<std::string> logLines(const std::string& text);
// Each line as written, time and all.
std::vector<std::string> stampedLogLines(const std::string& text);

// The value after "key=" in a log line, up to the next space; empty when it has none.
std::string field(const std::string& line, const std::string& key);

// Lines for a failure message, one indented line each, or " (nothing)".
std::string join(const std::vector<std::string>& lines);

bool startsWith(const std::string& text, const std::string& prefix);

// What is wrong with the handles in the log: a handle opened but not closed exactly once, or a
// close of a handle that was never opened. Empty when every handle was closed once.
std::vector<std::string> handleFaults(const std::vector<std::string>& lines);

// A call as the log times it, in microseconds of the clock the programs read.
struct TimedCall {
  std::string line;
  long long start = 0;
  long long end = 0;
};
std::vector<TimedCall> timedCalls(const std::vector<std::string>& stampedLines);

// Where a stamp the program took on its clock can lie, in microseconds.
struct StampBounds {
  long long earliest = 0;
  long long latest = 0;
};
// A stamp taken once call `i` returned: after its end, before the next call's start (no later
// bound after the last call).
StampBounds afterCall(const std::vector<TimedCall>& calls, std::size_t i);
// A stamp taken just before call `i`: after the previous call's end, before its own start.
StampBounds beforeCall(const std::vector<TimedCall>& calls, std::size_t i);

// Why a time the program reports in whole milliseconds, rounded up from the difference of two of
// its stamps, cannot be the time between stamps within those bounds; empty when it can.
std::string outsideBounds(long long givenMs, const StampBounds& from, const StampBounds& to);
