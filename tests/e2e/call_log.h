// Reading the simulator's call log: one line per driver call, "operation key=value ...".
#pragma once

#include <string>
#include <vector>

// Each line without the time its call began (" t=MICROSECONDS" at its end).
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
