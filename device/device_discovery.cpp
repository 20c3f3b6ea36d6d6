/*
 * Counts the driver's records, copies them into an array, and hands on those that pass a filter.
 * Both public listings run through the same two-pass routine and differ only in the filter, while
 * the refresh turns each kept record into a description for the dialog. The count must be asked
 * for first, because it sizes the array.
 */
#include "device/device_discovery.h"

#include <algorithm>

#include "device/field_text.h"
#include "device/record_array.h"

namespace {

bool anyDevice(const DeviceInfoRecord&) {
  return true;
}

// The dialog's list takes only the descriptions.
class DescriptionsOnly : public DeviceRecordSink {
 public:
  explicit DescriptionsOnly(DeviceListSink& list) : m_list(list) {}
  void add(const DeviceInfoRecord& record) override {
    m_list.add(fieldText(record.description).text);
  }

 private:
  DeviceListSink& m_list;
};

// The records `keep` takes, copied out of the driver's array before any is handed on.
DeviceListing listDevices(Driver& driver, DeviceRecordSink& records,
                          bool (*keep)(const DeviceInfoRecord&)) {
  bool complete = true;
  DriverStatus failure = DRIVER_OK;
  std::uint32_t counted = 0;
  if (const DriverStatus status = driver.buildList(&counted); status != DRIVER_OK) {
    // A failed call's count is dropped, so the copy step works with zero records.
    counted = 0;
    complete = false;
    failure = status;
  }

  RecordArray all(counted);
  std::uint32_t delivered = 0;
  if (all.valid()) {
    delivered = counted;
    if (const DriverStatus status = driver.copyList(all.data(), &delivered); status != DRIVER_OK) {
      delivered = 0;
      complete = false;
      failure = status;
    }
    // Only records that both calls agree exist lie inside the array.
    delivered = std::min(delivered, counted);
  } else if (counted > 0) {
    // No driver call failed here, so failure stays DRIVER_OK while complete turns false.
    complete = false;
  }

  std::uint32_t kept = 0;
  for (std::uint32_t i = 0; i < delivered; ++i) kept += keep(all[i]);
  // With 3 counted and 2 delivered, complete stays true but whole is false.
  const bool whole = complete && delivered == counted;

  RecordArray taken(kept);
  // Without the second array nothing is handed on; that loses something only if a record had
  // passed the filter.
  if (!taken.valid()) return {complete && kept == 0, 0, whole && kept == 0, failure};
  std::uint32_t next = 0;
  for (std::uint32_t i = 0; i < delivered; ++i) {
    if (keep(all[i])) taken[next++] = all[i];
  }
  for (std::uint32_t i = 0; i < kept; ++i) records.add(taken[i]);
  return {complete, kept, whole, failure};
}

}  // namespace

DeviceListing listPinDevices(Driver& driver, DeviceRecordSink& records) {
  return listDevices(driver, records, [](const DeviceInfoRecord& record) {
    return isListedTypeCode(record.typeCode);
  });
}

DeviceListing listAllDevices(Driver& driver, DeviceRecordSink& records) {
  return listDevices(driver, records, anyDevice);
}

void refreshDeviceList(Driver& driver, DeviceListSink& list, NoticeSink& notices) {
  list.clear();
  DescriptionsOnly descriptions(list);
  // Zero covers a failed listing as well as an empty one.
  if (listPinDevices(driver, descriptions).kept == 0) {
    notices.showNotice(NO_DEVICES_NOTICE, ERROR_CAPTION);
  }
}
