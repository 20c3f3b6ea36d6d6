// The application object. Exactly one exists, a static object of a class derived from this one;
// the process entry point finds it and calls its instance initialisation. When that returns
// false the process ends: the modal dialogs run their own message loops, so there is no loop of
// the application's to run.
#pragma once

#include <windows.h>

class CDialog;

// The standard Help command, which F1 in any dialog raises.
constexpr unsigned ID_HELP = 0xE146;

class CWinApp {
 public:
  CWinApp() noexcept;
  virtual ~CWinApp();
  CWinApp(const CWinApp&) = delete;
  CWinApp& operator=(const CWinApp&) = delete;

  static CWinApp* current() { return s_current; }

  virtual bool InitInstance() { return true; }

  // The dialog that owns any modal box opened without an explicit parent.
  CDialog* mainWindow() const { return m_mainWindow; }
  void setMainWindow(CDialog* dialog) { m_mainWindow = dialog; }

  // The application's command table.
  void OnCommand(unsigned id);

 protected:
  // The program carries no help content, so Help only acknowledges the key.
  // NOLINTNEXTLINE(readability-convert-member-functions-to-static): an entry of the command table
  void OnHelp() { MessageBeep(MB_OK); }

 private:
  static CWinApp* s_current;
  CDialog* m_mainWindow = nullptr;
};
