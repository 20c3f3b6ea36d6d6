// The console companion's exit statuses, one per kind of outcome, for scripts to test.
#pragma once

constexpr int EXIT_DONE = 0;
constexpr int EXIT_DEVICE_FAILED = 1;  // a driver call failed, no device or more than one
                                       // matched, or a check found pins that do not follow
constexpr int EXIT_USAGE = 2;
constexpr int EXIT_NO_LIBRARY = 3;
constexpr int EXIT_TIMED_OUT = 4;  // a wait's levels did not come in time
