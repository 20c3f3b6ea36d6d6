// What a driver status means, in words, for every message that shows one: the driver library's
// documented codes, and any other number as itself.
#pragma once

#include <string>

#include "device/driver.h"

// "status 3 (device not opened)"; "status 42" for a code with no meaning given.
std::string driverStatusText(DriverStatus status);
