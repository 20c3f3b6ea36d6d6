#include "device/record_array.h"

#include <limits>
#include <new>

RecordArray::RecordArray(std::uint32_t count) {
  constexpr std::size_t maxCount = std::numeric_limits<std::size_t>::max() / sizeof(DeviceInfoRecord);
  if (count == 0 || count > maxCount) return;
  // Zeroed, so records a driver counted but never wrote still read as defined bytes.
  m_records.reset(new (std::nothrow) DeviceInfoRecord[count]());
}
