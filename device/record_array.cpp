#include "device/record_array.h"

#include <limits>
#include <new>

RecordArray::RecordArray(std::uint32_t count) {
  constexpr std::size_t maxCount =
      std::numeric_limits<std::size_t>::max() / sizeof(DeviceInfoRecord);
  // On 32-bit Windows a count from the driver can wrap the byte size.
  if (count == 0 || static_cast<std::uint64_t>(count) > maxCount) return;
  // Zeroed, so records a driver counted but never wrote still read as defined bytes.
  m_records.reset(new (std::nothrow) DeviceInfoRecord[count]());
}
