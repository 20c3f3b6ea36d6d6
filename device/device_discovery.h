// Lists the attached devices of the FT232R/FT245R kind from the driver, in the driver's order,
// and rebuilds the dialog's device list from them (the list sorts its entries). Nothing is
// remembered between listings. Whatever the driver answers, a refresh ends with either entries
// or the notice.
#pragma once

#include <cstdint>

#include "device/chip.h"
#include "device/device_list_sink.h"
#include "device/device_record_sink.h"
#include "device/driver.h"
#include "device/notice_sink.h"

// The type code earlier releases listed; the dialog's list keeps it beside the driver's code for
// FT232R and FT245R (5): both are the FT232R chip (chip.h). Every other code is left out.
constexpr std::uint32_t PIN_DEVICE_TYPE = 6;

constexpr const char* NO_DEVICES_NOTICE = "No FT232R or FT245R devices found.";

struct DeviceListing {
  // False when build-list or copy-list failed or the records could not be allocated: then what
  // was kept says nothing of what is attached.
  bool complete;
  std::uint32_t kept;
  // Whether copy-list delivered every record build-list counted: a shorter list may leave out
  // a device that shares a kept one's name, so it proves no name unique.
  bool whole;
  // What the call that failed answered; DRIVER_OK when none did (the records could not be
  // allocated, or the listing is complete).
  DriverStatus failure;
};

constexpr bool isListedTypeCode(std::uint32_t typeCode) {
  return chipOf(typeCode) == Chip::FT232R;
}

// Gives every record of the listed codes to `records`, whole, in the driver's order.
DeviceListing listPinDevices(Driver& driver, DeviceRecordSink& records);

// Gives every record the driver delivered, of whatever type, whole, in the driver's order: the
// driver's open by description or serial number takes the first attached device with that text,
// of any type, so only the whole list tells whether a key names one device.
DeviceListing listAllDevices(Driver& driver, DeviceRecordSink& records);

// Empties the list, then adds each kept device's description, or shows the notice when there
// is none.
void refreshDeviceList(Driver& driver, DeviceListSink& list, NoticeSink& notices);
