// The console companion's exit statuses, one per kind of outcome, for scripts to test. The help's
// table of statuses is made from EXIT_STATUSES, so what it promises is what the code returns.
#pragma once

constexpr int EXIT_DONE = 0;
constexpr int EXIT_DEVICE_FAILED = 1;
constexpr int EXIT_USAGE = 2;
constexpr int EXIT_NO_LIBRARY = 3;
constexpr int EXIT_TIMED_OUT = 4;
// What Windows gives a console program that Ctrl+C ends (STATUS_CONTROL_C_EXIT, 0xC000013A), so
// that a script sees the same status whether the program stopped itself or was ended.
constexpr int EXIT_INTERRUPTED = static_cast<int>(0xC000013Au);

struct ExitStatusRow {
  int status;
  const char* meaning;  // as the help gives it
};

// Every status a script can test for, in the help's order; Ctrl+C's is Windows' own.
constexpr ExitStatusRow EXIT_STATUSES[] = {
    {EXIT_DONE, "done"},
    {EXIT_DEVICE_FAILED,
     "a device operation failed, no device or more than one matched, a check found pins that "
     "are not I/O pins, or the result could not be written"},
    {EXIT_USAGE, "a usage error"},
    {EXIT_NO_LIBRARY, "the driver library could not be loaded"},
    {EXIT_TIMED_OUT, "a wait timed out"},
};
