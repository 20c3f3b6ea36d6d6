// The two transactions behind the dialog's buttons. Each opens the device named by its
// description, makes exactly one bit-mode call, tells the user of a failure while the device is
// still open, then closes it. `device` is the caller's handle slot: null on entry and on return,
// non-null only between a successful open and its close. A null description (no device chosen)
// makes no open; the bit-mode call then fails on the null handle and the user is told.
#pragma once

#include "device/driver.h"
#include "device/notice_sink.h"
#include "device/pin_levels_view.h"
#include "pins/pin_settings.h"

constexpr const char* WRITE_FAILED_NOTICE = "Failed to write data to CBUS pins.";
constexpr const char* READ_FAILED_NOTICE = "Failed to read data from CBUS pins.";

struct DeviceAccess {
  Driver& driver;
  NoticeSink& notices;
};

void setBits(DeviceAccess access, DeviceHandle& device, const char* description,
             const PinSettings& settings);

// After a failed read the state byte is taken as 0: all four pins show Low.
void readBits(DeviceAccess access, DeviceHandle& device, const char* description,
              PinLevelsView& view);
