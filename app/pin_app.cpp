/*
 * Sets up the common controls, then loads the driver and runs the dialog on it, or shows the
 * driver's notice and ends.
 */
#include "app/pin_app.h"

#include <commctrl.h>
#include <windows.h>

#include "device/library_driver_win32.h"
#include "device/notice_sink.h"
#include "ui/pin_dialog.h"

bool CPinApp::InitInstance() {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
  CWinApp::InitInstance();

  // Loaded before anything is shown, so the program never starts half-working.
  LibraryDriver driver;
  if (!driver.loaded()) {
    MessageBoxA(nullptr, driver.notice().text, ERROR_CAPTION, MB_OK);
    return false;
  }

  CPinDialog dialog(driver);
  setMainWindow(&dialog);
  dialog.DoModal();
  // Cleared while the dialog still exists, so the main window never points at a destroyed local.
  setMainWindow(nullptr);
  return false;
}

CPinApp theApp;
