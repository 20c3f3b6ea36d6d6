// The device for one scope: opened by its key on construction, when it can be (no open when the
// key names no device, and an open may fail: opened() says), closed on destruction if it was
// opened, when the caller's handle slot is set back to null.
// Each write or read is one bit-mode call that tells the user of its failure while the device is
// still open. A pin transaction is one call in one such scope; a timed sequence or a wait makes
// several. What follows a failed open is the caller's choice: the dialog's transactions make
// their call anyway, which fails on the null handle and is told in that call's words, and close
// the null handle; the console companion makes no call and no close, and tells the open's failure
// itself.
#pragma once

#include "device/driver.h"
#include "device/eeprom_image.h"
#include "device/notice_sink.h"
#include "pins/pin_levels.h"
#include "pins/pin_settings.h"

constexpr const char* WRITE_FAILED_NOTICE = "Failed to write data to CBUS pins.";
constexpr const char* READ_FAILED_NOTICE = "Failed to read data from CBUS pins.";

// The status of an open that was never made, for want of a key.
constexpr DriverStatus NO_OPEN_MADE = 0xFFFFFFFFu;

struct DeviceAccess {
  Driver& driver;
  NoticeSink& notices;
};

class DeviceScope {
 public:
  enum class AfterFailedOpen { CALL_ANYWAY, DO_NOTHING };

  DeviceScope(DeviceAccess access, DeviceHandle& slot, const DeviceKey& key,
              AfterFailedOpen afterFailure = AfterFailedOpen::CALL_ANYWAY);
  ~DeviceScope();
  DeviceScope(const DeviceScope&) = delete;
  DeviceScope& operator=(const DeviceScope&) = delete;

  bool opened() const { return m_openStatus == DRIVER_OK; }
  // What the driver's open answered; a key that names no device is never opened.
  DriverStatus openStatus() const { return m_openStatus; }
  // What the driver answered the last write or read that failed; DRIVER_OK when none did, or
  // when the call was never made.
  DriverStatus failedStatus() const { return m_failedStatus; }

  // Sends the settings' mask in CBUS bit-bang mode; false, after the notice, when it failed.
  bool write(const PinSettings& settings);
  // Samples the pins; false, after the notice, when it failed, and then every pin reads Low.
  bool read(PinLevels& levels);
  // Reads the whole EEPROM, word by word in order; stops at the first read that fails. Tells no
  // one: the caller does.
  struct EepromRead {
    std::size_t words;    // read in order; EEPROM_WORD_COUNT when every read worked
    DriverStatus status;  // of the read that failed, or DRIVER_OK
  };
  EepromRead readEeprom(EepromWords& words);

 private:
  // False when the open failed and nothing is to follow it.
  bool callsDriver() const;

  DeviceAccess m_access;
  DeviceHandle& m_slot;
  AfterFailedOpen m_afterFailure;
  DriverStatus m_openStatus = NO_OPEN_MADE;
  DriverStatus m_failedStatus = DRIVER_OK;
};
