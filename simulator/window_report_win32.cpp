// For end-to-end tests only: what another process cannot read from the program's windows (their
// system menus and icons), read from inside the program, where the simulator library is loaded.
// Active only when QUORREL_SIM_INSPECT names a report file. A thread waits on the event
// "quorrel-inspect-request-PID"; each time it is set, it writes one line per visible top-level
// window of the process and sets "quorrel-inspect-done-PID":
//   window "CAPTION" icons=BIG,SMALL menu=ITEM|ITEM|...
// where BIG and SMALL are 1 when the window has that icon, and a separator shows as "-".
#include <windows.h>

#include <cstdio>
#include <string>

#include "tests/support/utf8_path_win32.h"

namespace {

std::string reportPath;

std::string menuItems(HWND window) {
  HMENU menu = GetSystemMenu(window, FALSE);
  if (!menu) return "(none)";
  std::string items;
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    if (i) items += "|";
    char text[128] = {};
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_STRING | MIIM_ID;
    info.dwTypeData = text;
    info.cch = sizeof text - 1;
    GetMenuItemInfoA(menu, i, TRUE, &info);
    items += (info.fType & MFT_SEPARATOR) ? std::string("-") : std::string(text);
    if (!(info.fType & MFT_SEPARATOR)) items += "#" + std::to_string(info.wID);
  }
  return items;
}

BOOL CALLBACK reportWindow(HWND window, LPARAM file) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process != GetCurrentProcessId() || !IsWindowVisible(window)) return TRUE;
  char caption[256] = {};
  GetWindowTextA(window, caption, sizeof caption);
  DWORD_PTR big = 0;
  DWORD_PTR small = 0;
  SendMessageTimeoutA(window, WM_GETICON, ICON_BIG, 0, SMTO_BLOCK, 2000, &big);
  SendMessageTimeoutA(window, WM_GETICON, ICON_SMALL, 0, SMTO_BLOCK, 2000, &small);
  // NOLINTNEXTLINE(performance-no-int-to-ptr): EnumWindows passes the file on
  FILE* report = reinterpret_cast<FILE*>(file);
  static_cast<void>(std::fprintf(report, "window \"%s\" icons=%d,%d menu=%s\n", caption, big != 0,
                                 small != 0, menuItems(window).c_str()));
  return TRUE;
}

DWORD WINAPI inspect(void*) {
  const std::string pid = std::to_string(GetCurrentProcessId());
  HANDLE request = CreateEventA(nullptr, FALSE, FALSE, ("quorrel-inspect-request-" + pid).c_str());
  HANDLE done = CreateEventA(nullptr, FALSE, FALSE, ("quorrel-inspect-done-" + pid).c_str());
  while (WaitForSingleObject(request, INFINITE) == WAIT_OBJECT_0) {
    if (FILE* file = _wfopen(widePath(reportPath).c_str(), L"wb")) {
      EnumWindows(reportWindow, reinterpret_cast<LPARAM>(file));
      static_cast<void>(std::fclose(file));
    }
    SetEvent(done);
  }
  return 0;
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, void*) {
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  reportPath = environmentText("QUORREL_SIM_INSPECT");
  if (reportPath.empty()) return TRUE;
  // The thread starts running once the loader is done with this library.
  if (HANDLE thread = CreateThread(nullptr, 0, inspect, nullptr, 0, nullptr)) CloseHandle(thread);
  return TRUE;
}
