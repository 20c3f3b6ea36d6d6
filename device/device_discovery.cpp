#include "device/device_discovery.h"

#include <algorithm>
#include <cstring>

#include "device/record_array.h"

namespace {

bool isPinDevice(const DeviceInfoRecord& record) {
  return record.typeCode == PIN_DEVICE_TYPE;
}

// The description may fill its field with no NUL; it is read to the field's end at most.
void addDescription(DeviceListSink& list, const DeviceInfoRecord& record) {
  char text[DESCRIPTION_FIELD_SIZE + 1] = {};
  const void* end = std::memchr(record.description, '\0', DESCRIPTION_FIELD_SIZE);
  const std::size_t length =
      end ? static_cast<const char*>(end) - record.description : DESCRIPTION_FIELD_SIZE;
  std::memcpy(text, record.description, length);
  list.add(text);
}

}  // namespace

void refreshDeviceList(Driver& driver, DeviceListSink& list, NoticeSink& notices) {
  list.clear();

  std::uint32_t counted = 0;
  if (driver.buildList(&counted) != DRIVER_OK) counted = 0;

  RecordArray all(counted);
  std::uint32_t delivered = 0;
  if (all.valid()) {
    delivered = counted;
    if (driver.copyList(all.data(), &delivered) != DRIVER_OK) delivered = 0;
    // Only records that both calls agree exist lie inside the array.
    delivered = std::min(delivered, counted);
  }

  std::uint32_t kept = 0;
  for (std::uint32_t i = 0; i < delivered; ++i) kept += isPinDevice(all[i]);

  RecordArray pinDevices(kept);
  if (!pinDevices.valid()) {
    notices.showNotice(NO_DEVICES_NOTICE, ERROR_CAPTION);
    return;
  }
  std::uint32_t next = 0;
  for (std::uint32_t i = 0; i < delivered; ++i) {
    if (isPinDevice(all[i])) pinDevices[next++] = all[i];
  }
  for (std::uint32_t i = 0; i < kept; ++i) addDescription(list, pinDevices[i]);
}
