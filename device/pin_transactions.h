// The two transactions behind the dialog's buttons. Each
// opens the device its key names, makes exactly one bit-mode call, tells the user of a failure
// while the device is still open, then closes it. `device` is the caller's handle slot: null on
// entry and on return, non-null only between a successful open and its close. A null
// description (no device chosen) makes no open; the bit-mode call then fails on the null handle
// and the user is told.
#pragma once

#include "device/device_scope.h"
#include "device/pin_levels_view.h"
#include "pins/pin_settings.h"

void setBits(DeviceAccess access, DeviceHandle& device, const DeviceKey& key,
             const PinSettings& settings);

// After a failed read the state byte is taken as 0: all four pins show Low.
void readBits(DeviceAccess access, DeviceHandle& device, const DeviceKey& key, PinLevelsView& view);

// The dialog's form: the device by the description picked in its list.
inline void setBits(DeviceAccess access, DeviceHandle& device, const char* description,
                    const PinSettings& settings) {
  setBits(access, device, DeviceKey::byDescription(description), settings);
}
inline void readBits(DeviceAccess access, DeviceHandle& device, const char* description,
                     PinLevelsView& view) {
  readBits(access, device, DeviceKey::byDescription(description), view);
}
