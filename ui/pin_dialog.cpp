/*
 * Connects the dialog's controls to the device operations. Binding ties the control members to
 * their ids, initialisation puts them in their default state, and the event table then routes each
 * message to its handler. A handler wraps the combo box or the message boxes in short-lived
 * adapters and passes them with the driver to device code, which reports back through them. The
 * pin states are kept in the controls alone, while m_device is carried from one button press to
 * the next.
 */
#include "ui/pin_dialog.h"

#include <new>

#include "device/device_discovery.h"
#include "device/pin_transactions.h"
#include "pins/bit_mode_byte.h"
#include "res/resource.h"
#include "ui/about_box.h"
#include "ui/combo_device_list.h"
#include "ui/dialog_notices.h"

CPinDialog::CPinDialog(Driver& driver)
    : CDialog(IDD_PIN_DIALOG),
      m_icon(LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_APP_ICON))),
      m_driver(driver) {}

void CPinDialog::bindControls(const ControlBinder& bind) {
  bind(IDC_DEVICE_COMBO, m_deviceCombo);
  bind(IDC_CBUS0_OUTPUT, m_output0);
  bind(IDC_CBUS1_OUTPUT, m_output1);
  bind(IDC_CBUS2_OUTPUT, m_output2);
  bind(IDC_CBUS3_OUTPUT, m_output3);
  bind(IDC_CBUS0_HIGH, m_high0);
  bind(IDC_CBUS1_HIGH, m_high1);
  bind(IDC_CBUS2_HIGH, m_high2);
  bind(IDC_CBUS3_HIGH, m_high3);
  bind(IDC_CBUS0_LOW, m_low0);
  bind(IDC_CBUS1_LOW, m_low1);
  bind(IDC_CBUS2_LOW, m_low2);
  bind(IDC_CBUS3_LOW, m_low3);
}

std::optional<LRESULT> CPinDialog::onEvent(const Message& m) {
  static const EventEntry<CPinDialog> events[] = {
      {WM_SYSCOMMAND, 0, 0, &CPinDialog::OnSysCommand},
      {WM_PAINT, 0, 0, &CPinDialog::OnPaint},
      {WM_QUERYDRAGICON, 0, 0, &CPinDialog::OnQueryDragIcon},
      {WM_COMMAND, BN_CLICKED, IDCANCEL, &CPinDialog::OnCancel},
      {WM_COMMAND, CBN_DROPDOWN, IDC_DEVICE_COMBO, &CPinDialog::OnDeviceDropDown},
      {WM_COMMAND, BN_CLICKED, IDC_SET_BITS, &CPinDialog::OnSetBits},
      {WM_COMMAND, BN_CLICKED, IDC_READ_BITS, &CPinDialog::OnReadBits},
  };
  return dispatchEvent(*this, events, m);
}

bool CPinDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  addAboutMenuItem(*this);
  SendMessageA(window(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_icon));
  SendMessageA(window(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_icon));
  m_device = nullptr;
  showSettings(defaultPinSettings());
  messageBox(EEPROM_REMINDER, ATTENTION_CAPTION);
  return true;
}

void CPinDialog::OnSysCommand(unsigned command) {
  // Only the About command stops here; without the base call, commands such as Close and Move
  // would lose their default handling.
  if (!handleAboutCommand(command)) CDialog::OnSysCommand(command);
}

void CPinDialog::OnPaint() {
  // BeginPaint marks the window as painted, so it is called only when minimised; otherwise the
  // base class does the painting.
  if (!IsIconic(window())) {
    CDialog::OnPaint();
    return;
  }
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window(), &paint);
  SendMessageA(window(), WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  const int iconWidth = GetSystemMetrics(SM_CXICON);
  const int iconHeight = GetSystemMetrics(SM_CYICON);
  RECT client;
  GetClientRect(window(), &client);
  // Centres the icon, rounding an odd gap up: a client width of 37 and an icon of 32 give (5 + 1)
  // / 2 = 3.
  const int x = (client.right - client.left - iconWidth + 1) / 2;
  const int y = (client.bottom - client.top - iconHeight + 1) / 2;
  DrawIcon(dc, x, y, m_icon);
  EndPaint(window(), &paint);
}

void CPinDialog::OnDeviceDropDown() {
  ComboDeviceList list(m_deviceCombo);
  DialogNotices notices(*this);
  refreshDeviceList(m_driver, list, notices);
}

void CPinDialog::OnSetBits() {
  // May be null, and is passed on as it is; the buffer lives until the handler returns.
  const std::unique_ptr<char[]> description = selectedDescription();
  DialogNotices notices(*this);
  setBits({m_driver, notices}, m_device, description.get(), readSettings());
}

void CPinDialog::OnReadBits() {
  const std::unique_ptr<char[]> description = selectedDescription();
  DialogNotices notices(*this);
  readBits({m_driver, notices}, m_device, description.get(), *this);
}

std::unique_ptr<char[]> CPinDialog::selectedDescription() const {
  const int index = m_deviceCombo.GetCurSel();
  if (index == CB_ERR) return nullptr;
  const int length = m_deviceCombo.GetLBTextLen(index);
  if (length == CB_ERR) return nullptr;
  // One byte more than the text, for the terminator. The non-throwing new turns a failed
  // allocation into the same null result as no selection.
  std::unique_ptr<char[]> text(new (std::nothrow) char[length + 1]);
  if (!text || m_deviceCombo.GetLBText(index, text.get()) == CB_ERR) return nullptr;
  text[length] = '\0';
  return text;
}

PinSettings CPinDialog::readSettings() const {
  PinSettings settings;
  for (int n = 0; n < CBUS_PIN_COUNT; ++n) {
    // Low is not read: a pin counts as high only if High is checked, so a row with neither checked
    // reads as low.
    settings.pins[n] = {m_outputs[n]->isChecked(), m_highs[n]->isChecked()};
  }
  return settings;
}

void CPinDialog::showSettings(const PinSettings& settings) {
  for (int n = 0; n < CBUS_PIN_COUNT; ++n) {
    m_outputs[n]->setChecked(settings.pins[n].output);
    m_highs[n]->setChecked(settings.pins[n].high);
    // Set explicitly, since checking one radio button from code does not clear its partner.
    m_lows[n]->setChecked(!settings.pins[n].high);
  }
}

// Leaves the Output boxes alone, so reading levels does not change the chosen directions.
void CPinDialog::showLevels(const PinLevels& levels) {
  for (int n = 0; n < CBUS_PIN_COUNT; ++n) {
    m_highs[n]->setChecked(levels.high[n]);
    m_lows[n]->setChecked(!levels.high[n]);
  }
}
