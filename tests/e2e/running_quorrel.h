// Drives a running quorrel.exe from outside, through window messages, the way a user (or a
// screen reader) would, and reads what reached the driver from the simulator's call log.
// Every expectation waits for its condition for a bounded time; a click is posted, never sent,
// because its handler may open a modal notice.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

struct Notice {
  std::string caption;
  std::string text;
  std::vector<std::string> buttons;  // the texts of its visible buttons
  bool hasIcon = false;
};

struct Rect {
  int left, top, right, bottom;
  int centreX() const { return (left + right) / 2; }
  int centreY() const { return (top + bottom) / 2; }
};

// Waits up to `seconds` for `condition`, polling; true when it came.
template <class Condition>
bool waitFor(Condition condition, double seconds = 10.0) {
  const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(seconds * 1000);
  for (;;) {
    if (condition()) return true;
    if (GetTickCount64() >= deadline) return false;
    Sleep(15);
  }
}

class RunningQuorrel {
 public:
  // Starts `program` with `folder` as its current directory (empty: the program's own).
  RunningQuorrel(const std::string& program, const std::string& folder = "");
  ~RunningQuorrel();
  RunningQuorrel(const RunningQuorrel&) = delete;
  RunningQuorrel& operator=(const RunningQuorrel&) = delete;

  bool started() const { return m_process != nullptr; }
  DWORD processId() const { return m_processId; }

  // Visible top-level windows of the program, by caption.
  HWND findWindow(const std::string& caption) const;
  std::vector<std::string> visibleCaptions() const;
  // What the user sees now, in words, for failure messages.
  std::string describeScreen() const;

  // The visible message box, if any; it is any window that is not one of the program's dialogs.
  bool readNotice(Notice& notice) const;
  static void pressOk(HWND notice);

  static HWND control(HWND dialog, int id) { return GetDlgItem(dialog, id); }
  static int checkState(HWND dialog, int id);
  // Clicks and keys go to a dialog brought to the foreground first: a button of a dialog that is
  // not active may ignore a click, and a key needs a window with the keyboard focus.
  static void click(HWND dialog, int id);
  HWND focus() const;
  // False, with nothing sent, when no window of the program takes keys even once brought to the
  // foreground: a key posted to no window would be lost without a word.
  [[nodiscard]] bool pressKey(UINT key) const;

  // The combo box's entries and its selection (-1 for none), read as wide text and converted
  // with the program's code page, because 8-bit text does not cross processes whole.
  static std::vector<std::string> entries(HWND combo);
  static int selection(HWND combo);
  static void openList(HWND combo);
  static void closeList(HWND combo);
  static void select(HWND combo, int index);

  static void systemCommand(HWND dialog, unsigned command);
  static Rect rectOf(HWND window);

  // From inside the program (the simulator library answers): its windows' icons and system menus.
  std::string inspect(const std::string& reportPath) const;

  bool hasEnded() const;
  // Waits for the process to end; false if it is still running after `seconds`.
  bool waitForEnd(double seconds = 10.0) const;
  DWORD exitCode() const;

 private:
  HANDLE m_process = nullptr;
  HANDLE m_thread = nullptr;
  DWORD m_processId = 0;
  DWORD m_threadId = 0;
};

std::string windowText(HWND window);
// The folder of the running test program.
std::string ownFolder();
std::string readFile(const std::string& path);

// Whether the driver library is installed in the system folder (as a 32-bit program sees it),
// where a program with no copy beside it would load it. Tests of a PC without the driver skip
// themselves on a PC with it: they would load the real driver.
bool driverLibraryInstalled();

// How long to give a program to start: the usual time, and a minute more the first time this
// process starts that file, which an antivirus scan of a freshly unzipped program can hold up.
DWORD startAllowanceMs(const std::string& program, DWORD usualMs);
constexpr const char* DRIVER_INSTALLED =
    "the device driver is installed on this PC: this case would load it";
