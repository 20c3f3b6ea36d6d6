#include "win32/win_app.h"

#include "win32/event_table.h"

CWinApp* CWinApp::s_current = nullptr;

CWinApp::CWinApp() noexcept {
  s_current = this;
}

CWinApp::~CWinApp() {
  s_current = nullptr;
}

void CWinApp::OnCommand(unsigned id) {
  static const EventEntry<CWinApp> commands[] = {
      {WM_COMMAND, 0, ID_HELP, &CWinApp::OnHelp},
  };
  dispatchEvent(*this, commands, {WM_COMMAND, MAKEWPARAM(id, 0), 0});
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  // Before anything else: no library Windows loads by name later comes from the working folder
  // or PATH. The driver library is looked for in its own places (see LibraryDriver).
  SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
  CWinApp* app = CWinApp::current();
  if (app) app->InitInstance();
  return 0;
}
