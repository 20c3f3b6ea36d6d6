// The main dialog: the device list, one row of controls per CBUS pin and the two action buttons.
// Its state lives in its controls; it reads them into PinSettings for Set Bits and writes the
// PinLevels of Read Bits back into them. Every driver call goes through device discovery and the
// pin transactions, which it hands its combo box and its message boxes.
#pragma once

#include <memory>

#include "device/driver.h"
#include "device/pin_levels_view.h"
#include "pins/pin_settings.h"
#include "win32/button.h"
#include "win32/combo_box.h"
#include "win32/dialog.h"

constexpr const char* EEPROM_REMINDER =
    "This example requires that the FT232R \n EEPROM be set for CBUS Bit Bang mode.";
constexpr const char* ATTENTION_CAPTION = "Attention";

class CPinDialog : public CDialog, private PinLevelsView {
 public:
  explicit CPinDialog(Driver& driver);

 protected:
  bool OnInitDialog() override;
  void bindControls(const ControlBinder& bind) override;
  std::optional<LRESULT> onEvent(const Message& m) override;

 private:
  void OnSysCommand(unsigned command);
  void OnPaint();
  HICON OnQueryDragIcon() const { return m_icon; }
  void OnDeviceDropDown();
  void OnSetBits();
  void OnReadBits();

  void showLevels(const PinLevels& levels) override;
  void showSettings(const PinSettings& settings);
  PinSettings readSettings() const;
  // A copy of the selected entry's text, or null when none is selected or it cannot be had.
  std::unique_ptr<char[]> selectedDescription() const;

  HICON m_icon;
  CComboBox m_deviceCombo;
  DeviceHandle m_device = nullptr;
  CButton m_output0, m_output1, m_output2, m_output3;
  CButton m_high0, m_high1, m_high2, m_high3;
  CButton m_low0, m_low1, m_low2, m_low3;
  Driver& m_driver;

  // The pins' rows, CBUS0 to CBUS3.
  CButton* const m_outputs[CBUS_PIN_COUNT] = {&m_output0, &m_output1, &m_output2, &m_output3};
  CButton* const m_highs[CBUS_PIN_COUNT] = {&m_high0, &m_high1, &m_high2, &m_high3};
  CButton* const m_lows[CBUS_PIN_COUNT] = {&m_low0, &m_low1, &m_low2, &m_low3};
};
