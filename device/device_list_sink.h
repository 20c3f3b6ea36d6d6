// The list the user picks a device from, as discovery fills it. The list orders its entries
// itself; discovery only empties it and adds descriptions.
#pragma once

class DeviceListSink {
 public:
  virtual ~DeviceListSink() = default;
  // Removes every entry, and with them the selection and any typed text.
  virtual void clear() = 0;
  virtual void add(const char* description) = 0;
};
