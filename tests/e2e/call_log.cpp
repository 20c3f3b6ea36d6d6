/*
 * Splits the simulator's log text into lines, fields and timed calls, and checks handles and
 * reported times against them. The timing path runs from stampedLogLines through timedCalls to
 * afterCall and beforeCall, whose bounds outsideBounds compares with a reported time. It needs the
 * stamped lines, since logLines cuts off the fields timedCalls reads.
 */
#include "tests/e2e/call_log.h"

#include <algorithm>
#include <limits>
#include <map>
#include <sstream>

std::vector<std::string> stampedLogLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> logLines(const std::string& text) {
  std::vector<std::string> lines = stampedLogLines(text);
  for (std::string& line : lines) {
    const std::size_t time = line.rfind(" t=");
    if (time != std::string::npos) line.erase(time);
  }
  return lines;
}

std::string field(const std::string& line, const std::string& key) {
  // The leading space makes the key match as a whole: "t" is not found inside "start=". In "close
  // handle=3 status=0", the key "status" is found at 14, so its value starts at 14 + 6 + 2 = 22.
  const std::size_t at = line.find(" " + key + "=");
  if (at == std::string::npos) return "";
  const std::size_t start = at + key.size() + 2;
  return line.substr(start, line.find(' ', start) - start);
}

std::string join(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += "\n    " + line;
  return text.empty() ? " (nothing)" : text;
}

bool startsWith(const std::string& text, const std::string& prefix) {
  return text.rfind(prefix, 0) == 0;
}

std::vector<std::string> handleFaults(const std::vector<std::string>& lines) {
  std::map<std::string, int> closes;
  std::vector<std::string> opened;
  for (const std::string& line : lines) {
    if (startsWith(line, "open ") && field(line, "status") == "0")
      opened.push_back(field(line, "handle"));
    if (startsWith(line, "close ") && field(line, "status") == "0") ++closes[field(line, "handle")];
  }
  std::vector<std::string> faults;
  for (const std::string& handle : opened) {
    // Looking up a handle with no close inserts a count of 0, and the erase below removes it
    // again, so the last loop meets just the closes without an open.
    if (closes[handle] != 1) {
      faults.push_back("handle " + handle + " closed " + std::to_string(closes[handle]) + " times");
    }
    closes.erase(handle);
  }
  for (const auto& closed : closes) {
    faults.push_back("handle " + closed.first + " closed but never opened");
  }
  return faults;
}

std::vector<TimedCall> timedCalls(const std::vector<std::string>& stampedLines) {
  std::vector<TimedCall> calls;
  for (const std::string& line : stampedLines) {
    const std::string start = field(line, "t");
    const std::string end = field(line, "end");
    // Calls lacking either stamp are dropped, so an index into the result counts timed calls, not
    // log lines.
    if (start.empty() || end.empty()) continue;
    calls.push_back({line, std::stoll(start), std::stoll(end)});
  }
  return calls;
}

StampBounds afterCall(const std::vector<TimedCall>& calls, std::size_t i) {
  // Half the maximum leaves room for the subtraction and the rounding's + 999 without overflow.
  return {calls.at(i).end,
          i + 1 < calls.size() ? calls[i + 1].start : std::numeric_limits<long long>::max() / 2};
}

StampBounds beforeCall(const std::vector<TimedCall>& calls, std::size_t i) {
  return {i > 0 ? calls.at(i - 1).end : 0, calls.at(i).start};
}

namespace {

// Whole milliseconds rounded up, as the programs give a time; nothing below zero.
long long wholeMs(long long microseconds) {
  return (std::max(microseconds, 0LL) + 999) / 1000;
}

}  // namespace

std::string outsideBounds(long long givenMs, const StampBounds& from, const StampBounds& to) {
  // The shortest gap runs from the latest start to the earliest end, the longest the other way
  // round. From 1000-1500 to 4200-5100 gives 2700 and 4100 microseconds, so 3 to 5 ms are
  // accepted.
  const long long least = wholeMs(to.earliest - from.latest);
  const long long most = wholeMs(to.latest - from.earliest);
  if (givenMs >= least && givenMs <= most) return "";
  return std::to_string(givenMs) + " ms, where the log's stamps allow " + std::to_string(least) +
         " to " + std::to_string(most) + " ms";
}
