// Feeds device discovery arbitrary driver answers: statuses, counts that need not agree, and
// record bytes with or without NULs. Discovery must never read or write outside its arrays, and
// must end every refresh of the dialog's list with either entries or the no-devices notice,
// never both. The console's listing reads every record's serial number, location and flags as
// well, of every kind: never past a text field, never a device that was not written, and every
// `list --long` line keeps its fields whatever bytes the texts hold. Choosing by a listed
// device's description never names a device of another kind.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "cli/framework/device_lines.h"
#include "device/device_choice.h"
#include "device/device_discovery.h"

namespace {

class FuzzedDriver : public Driver {
 public:
  explicit FuzzedDriver(FuzzedDataProvider& data) : m_data(data) {}

  DriverStatus buildList(std::uint32_t* count) override {
    *count = m_data.ConsumeBool() ? m_data.ConsumeIntegralInRange<std::uint32_t>(0, 300)
                                  : m_data.ConsumeIntegral<std::uint32_t>();
    return m_data.ConsumeIntegralInRange<DriverStatus>(0, 2);
  }

  DriverStatus copyList(DeviceInfoRecord* records, std::uint32_t* count) override {
    // A driver writes no more records than it was given room for.
    for (std::uint32_t i = 0; i < *count && m_data.remaining_bytes() > 0; ++i) {
      std::vector<unsigned char> bytes = m_data.ConsumeBytes<unsigned char>(sizeof *records);
      bytes.resize(sizeof *records);
      std::memcpy(&records[i], bytes.data(), sizeof *records);
      if (m_data.ConsumeBool()) records[i].typeCode = PIN_DEVICE_TYPE;
      ++m_written;
    }
    *count = m_data.ConsumeBool() ? m_written : m_data.ConsumeIntegral<std::uint32_t>();
    return m_data.ConsumeIntegralInRange<DriverStatus>(0, 2);
  }

  DriverStatus open(const DeviceKey&, DeviceHandle*) override { std::abort(); }
  DriverStatus setBitMode(DeviceHandle, std::uint8_t, std::uint8_t) override { std::abort(); }
  DriverStatus getBitMode(DeviceHandle, std::uint8_t*) override { std::abort(); }
  DriverStatus close(DeviceHandle) override { std::abort(); }

  std::uint32_t written() const { return m_written; }

 private:
  FuzzedDataProvider& m_data;
  std::uint32_t m_written = 0;
};

class CheckedList : public DeviceListSink {
 public:
  void clear() override { entries = 0; }
  void add(const char* description) override {
    if (std::strlen(description) > DESCRIPTION_FIELD_SIZE) std::abort();
    ++entries;
  }
  std::uint32_t entries = 0;
};

class CountedNotices : public NoticeSink {
 public:
  void showNotice(const char* text, const char* caption) override {
    if (std::strcmp(text, NO_DEVICES_NOTICE) != 0 || std::strcmp(caption, ERROR_CAPTION) != 0) {
      std::abort();
    }
    ++shown;
  }
  int shown = 0;
};

class CheckedRecords : public DeviceRecordSink {
 public:
  void add(const DeviceInfoRecord& record) override {
    const ListedDevice device = listedDevice(record);
    if (device.description.size() > DESCRIPTION_FIELD_SIZE) std::abort();
    if (device.serialNumber.size() > SERIAL_NUMBER_FIELD_SIZE) std::abort();
    const std::string line = longListLine(device);
    const auto fields = std::count(line.begin(), line.end(), '\t') + 1;
    // The serial number, location, use, description and chip (or other-kind): always five.
    if (fields != 5) std::abort();
    if (std::any_of(line.begin(), line.end(),
                    [](char c) { return c != '\t' && static_cast<unsigned char>(c) < 0x20; })) {
      std::abort();
    }
    devices.push_back(device);
  }
  std::vector<ListedDevice> devices;
};

void refreshTheDialogsList(FuzzedDriver& driver) {
  CheckedList list;
  CountedNotices notices;
  refreshDeviceList(driver, list, notices);
  const bool listed = list.entries > 0;
  if (listed == (notices.shown == 1) || notices.shown > 1) std::abort();
  if (list.entries > driver.written()) std::abort();
}

void listForTheConsole(FuzzedDriver& driver) {
  CheckedRecords records;
  const DeviceListing listing = listAllDevices(driver, records);
  if (listing.kept != records.devices.size() || records.devices.size() > driver.written()) {
    std::abort();
  }
  for (const ListedDevice& device : records.devices) {
    const DeviceChoice choice =
        chooseDevice(records.devices, DeviceKey::byDescription(device.description.c_str()));
    if (choice.verdict == DeviceChoice::Verdict::ONE &&
        !records.devices[choice.candidates.front()].pinDevice()) {
      std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  FuzzedDataProvider data(bytes, size);
  const bool console = data.ConsumeBool();
  FuzzedDriver driver(data);
  if (console) {
    listForTheConsole(driver);
  } else {
    refreshTheDialogsList(driver);
  }
  return 0;
}
