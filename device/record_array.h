// A heap array of device records that may fail to be had. The driver chooses the count, so an
// absurd one must end in an empty array, never in an exception or a wrapped size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "device/device_info_record.h"

class RecordArray {
 public:
  explicit RecordArray(std::uint32_t count);

  // False when the records could not be allocated (or none were asked for).
  bool valid() const { return m_records != nullptr; }
  DeviceInfoRecord* data() { return m_records.get(); }
  const DeviceInfoRecord& operator[](std::size_t i) const { return m_records[i]; }
  DeviceInfoRecord& operator[](std::size_t i) { return m_records[i]; }

 private:
  std::unique_ptr<DeviceInfoRecord[]> m_records;
};
