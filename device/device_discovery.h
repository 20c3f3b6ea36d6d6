// Rebuilds the device list from the driver: the descriptions of the attached devices of the
// FT232R/FT245R kind, in the driver's order (the list sorts them). Nothing is remembered between
// refreshes. Whatever the driver answers, a refresh ends with either entries or the notice.
#pragma once

#include <cstdint>

#include "device/device_list_sink.h"
#include "device/driver.h"
#include "device/notice_sink.h"

// The only device type code the list keeps.
constexpr std::uint32_t PIN_DEVICE_TYPE = 6;

constexpr const char* NO_DEVICES_NOTICE = "No FT232R or FT245R devices found.";

void refreshDeviceList(Driver& driver, DeviceListSink& list, NoticeSink& notices);
