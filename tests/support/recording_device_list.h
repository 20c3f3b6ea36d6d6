// A device list that keeps its entries in the order they were added; a clear empties it.
#pragma once

#include <string>
#include <vector>

#include "device/device_list_sink.h"

class RecordingDeviceList : public DeviceListSink {
 public:
  void clear() override {
    m_entries.clear();
    ++m_clears;
  }
  void add(const char* description) override { m_entries.emplace_back(description); }

  const std::vector<std::string>& entries() const { return m_entries; }
  int clears() const { return m_clears; }

 private:
  std::vector<std::string> m_entries;
  int m_clears = 0;
};
