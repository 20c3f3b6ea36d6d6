// The console companion's exit statuses, one per kind of outcome, for scripts to test.
#pragma once

constexpr int EXIT_DONE = 0;
constexpr int EXIT_DEVICE_FAILED = 1;  // a driver call failed, no device or more than one
                                       // matched, a check found pins that are not I/O pins, or
                                       // a result could not be written
constexpr int EXIT_USAGE = 2;
constexpr int EXIT_NO_LIBRARY = 3;
constexpr int EXIT_TIMED_OUT = 4;  // a wait's levels did not come in time
// What Windows gives a console program that Ctrl+C ends (STATUS_CONTROL_C_EXIT, 0xC000013A), so
// that a script sees the same status whether the program stopped itself or was ended.
constexpr int EXIT_INTERRUPTED = static_cast<int>(0xC000013Au);
