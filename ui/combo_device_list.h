// The dialog's combo box as the list that device discovery fills.
#pragma once

#include "device/device_list_sink.h"
#include "win32/combo_box.h"

class ComboDeviceList : public DeviceListSink {
 public:
  explicit ComboDeviceList(CComboBox& combo) : m_combo(combo) {}
  void clear() override { m_combo.ResetContent(); }
  void add(const char* description) override { m_combo.AddString(description); }

 private:
  CComboBox& m_combo;
};
