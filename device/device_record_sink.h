// Where a listing of the attached devices delivers each record it keeps, whole.
#pragma once

#include "device/device_info_record.h"

class DeviceRecordSink {
 public:
  virtual ~DeviceRecordSink() = default;
  virtual void add(const DeviceInfoRecord& record) = 0;
};
