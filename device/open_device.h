// A device held open for one scope: opened by its key on construction (no open when the key
// names no device), closed on destruction, when the caller's handle slot is set back to null.
// Each write or read is one bit-mode call that tells the user of its failure while the device is
// still open; a call on a device that could not be opened fails on the null handle. A pin
// transaction is one call in one such scope; a timed sequence or a wait makes several.
#pragma once

#include "device/driver.h"
#include "device/notice_sink.h"
#include "pins/pin_levels.h"
#include "pins/pin_settings.h"

constexpr const char* WRITE_FAILED_NOTICE = "Failed to write data to CBUS pins.";
constexpr const char* READ_FAILED_NOTICE = "Failed to read data from CBUS pins.";

struct DeviceAccess {
  Driver& driver;
  NoticeSink& notices;
};

class OpenDevice {
 public:
  // The open's status is not looked at: a failed open leaves the slot null, and the bit-mode
  // call that follows reports the failure.
  OpenDevice(DeviceAccess access, DeviceHandle& slot, const DeviceKey& key);
  ~OpenDevice();
  OpenDevice(const OpenDevice&) = delete;
  OpenDevice& operator=(const OpenDevice&) = delete;

  // Sends the settings' mask in CBUS bit-bang mode; false, after the notice, when it failed.
  bool write(const PinSettings& settings);
  // Samples the pins; false, after the notice, when it failed, and then every pin reads Low.
  bool read(PinLevels& levels);

 private:
  DeviceAccess m_access;
  DeviceHandle& m_slot;
};
