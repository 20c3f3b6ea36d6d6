// What the user is told when the driver library or one of its operations cannot be had.
#pragma once

constexpr const char* DRIVER_MISSING_NOTICE =
    "The driver library FTD2XX.dll could not be loaded. Install the device driver and start "
    "quorrel again.";
