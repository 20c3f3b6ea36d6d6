// The console companion's exit statuses, one per kind of outcome, for scripts to test.
#pragma once

constexpr int EXIT_DONE = 0;
constexpr int EXIT_DEVICE_FAILED = 1;  // a driver call failed, no device was found, or a check
                                       // found pins that do not follow
constexpr int EXIT_USAGE = 2;
constexpr int EXIT_NO_LIBRARY = 3;
