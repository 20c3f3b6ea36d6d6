/*
 * Runs a modal dialog by tying a CDialog object to the window Windows creates for it. DoModal
 * passes the object through the creation parameter; dialogProc stores it in the window at
 * WM_INITDIALOG and from then on forwards messages to handle. There the derived event table gets
 * the first chance, then a small default table, and the outcome is translated into the return
 * convention of dialog procedures.
 */
#include "win32/dialog.h"

#include "win32/win_app.h"

namespace {

// Messages whose result the dialog procedure returns itself instead of in DWLP_MSGRESULT.
bool returnsResultDirectly(UINT message) {
  switch (message) {
    case WM_INITDIALOG:
    case WM_QUERYDRAGICON:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
      return true;
    default:
      return false;
  }
}

// A hidden or minimised owner has no useful on-screen rectangle, so the work area of the dialog's
// monitor, which leaves out the taskbar, is used instead.
RECT areaToCentreIn(HWND owner, HWND dialog) {
  RECT area;
  if (owner && IsWindowVisible(owner) && !IsIconic(owner)) {
    GetWindowRect(owner, &area);
    return area;
  }
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoA(MonitorFromWindow(dialog, MONITOR_DEFAULTTOPRIMARY), &monitor);
  return monitor.rcWork;
}

}  // namespace

CDialog::CDialog(int templateId, CDialog* parent) : m_templateId(templateId), m_parent(parent) {}

INT_PTR CDialog::DoModal() {
  return DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(m_templateId), owner(),
                         dialogProc, reinterpret_cast<LPARAM>(this));
}

// Null when the main dialog is itself being run or has no window at the moment; the new dialog is
// then unowned.
HWND CDialog::owner() const {
  if (m_parent) return m_parent->window();
  CWinApp* app = CWinApp::current();
  CDialog* main = app ? app->mainWindow() : nullptr;
  return main && main != this ? main->window() : nullptr;
}

void CDialog::EndDialog(int result) {
  ::EndDialog(m_hwnd, result);
}

void CDialog::messageBox(const char* text, const char* caption) const {
  MessageBoxA(m_hwnd, text, caption, MB_OK);
}

bool CDialog::OnInitDialog() {
  bindControls(ControlBinder(m_hwnd));
  return true;
}

// NOLINTNEXTLINE(readability-convert-member-functions-to-static): an entry of the event table
void CDialog::OnHelp() {
  if (CWinApp* app = CWinApp::current()) app->OnCommand(ID_HELP);
}

INT_PTR CALLBACK CDialog::dialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrA(window, DWLP_USER, lParam);
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the dialog object, from DoModal
    reinterpret_cast<CDialog*>(lParam)->m_hwnd = window;
  }
  // Messages that come before WM_INITDIALOG, such as WM_SETFONT, get the default handling.
  // NOLINTNEXTLINE(performance-no-int-to-ptr): DWLP_USER holds the dialog object
  auto* dialog = reinterpret_cast<CDialog*>(GetWindowLongPtrA(window, DWLP_USER));
  if (!dialog) return FALSE;
  // This is the last message a window gets, so window() is null again once the run is over.
  if (message == WM_NCDESTROY) dialog->m_hwnd = nullptr;
  return dialog->handle({message, wParam, lParam});
}

INT_PTR CDialog::handle(const Message& m) {
  // Reached only if the derived table had no match, so a derived entry for IDOK replaces OnOK.
  // BN_CLICKED is 0, the code that Enter and Escape also arrive with.
  static const EventEntry<CDialog> defaults[] = {
      {WM_COMMAND, BN_CLICKED, IDOK, &CDialog::OnOK},
      {WM_COMMAND, BN_CLICKED, IDCANCEL, &CDialog::OnCancel},
      {WM_HELP, 0, 0, &CDialog::OnHelp},
  };
  // A handler may run a nested modal loop whose messages come through here too.
  const bool outerPassToDefault = m_passToDefault;
  // Each message starts with a clear flag, and the outer value is put back afterwards, so a nested
  // message cannot change the answer to the one still being handled.
  m_passToDefault = false;
  std::optional<LRESULT> result = m.message == WM_INITDIALOG ? initialise() : onEvent(m);
  if (!result && !m_passToDefault) result = dispatchEvent(*this, defaults, m);
  const bool toDefault = !result || m_passToDefault;
  m_passToDefault = outerPassToDefault;

  if (toDefault) return FALSE;
  if (returnsResultDirectly(m.message)) return static_cast<INT_PTR>(*result);
  // TRUE only says the message was handled; the system reads the actual result from this slot.
  SetWindowLongPtrA(m_hwnd, DWLP_MSGRESULT, *result);
  return TRUE;
}

// Always yields a value, so WM_INITDIALOG never reaches the default table. FALSE keeps the focus
// that OnInitDialog set.
std::optional<LRESULT> CDialog::initialise() {
  const bool systemSetsFocus = OnInitDialog();
  centre();
  return systemSetsFocus ? TRUE : FALSE;
}

void CDialog::centre() {
  RECT dialog;
  GetWindowRect(m_hwnd, &dialog);
  const RECT area = areaToCentreIn(GetWindow(m_hwnd, GW_OWNER), m_hwnd);
  const int width = dialog.right - dialog.left;
  const int height = dialog.bottom - dialog.top;
  // An area from 100 to 900 and a width of 300 give 100 + (800 - 300) / 2 = 350.
  const int x = area.left + (area.right - area.left - width) / 2;
  const int y = area.top + (area.bottom - area.top - height) / 2;
  SetWindowPos(m_hwnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
