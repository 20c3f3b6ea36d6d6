/*
 * Starts a program as a separate process and works its windows from outside, through window
 * messages and process handles. The visible top-level windows of the process are the base: finding
 * a window, reading a notice and describing the screen each list them afresh, so no window handle
 * is kept here. Questions are sent with a time limit, so a hung program cannot block the tests,
 * while most actions are posted and return before they take effect. Callers therefore have to poll
 * for the result. The constructor starts the process, and the destructor ends it if it still runs.
 */
#include "tests/e2e/running_quorrel.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>
#include <sstream>

#include "tests/support/utf8_path_win32.h"

namespace {

constexpr UINT SEND_TIMEOUT_MS = 5000;

std::string narrow(const std::wstring& wide) {
  // The conversion function treats a length of zero as an error, so empty text is answered here.
  if (wide.empty()) return {};
  const int size = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string text(size, '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), text.data(), size,
                      nullptr, nullptr);
  return text;
}

// Returns -1 when the window is gone, hung or too slow. Callers rely on this being no valid
// answer: a check state is 0 or more, and a count of -1 makes a loop run zero times.
LRESULT sendW(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
  DWORD_PTR result = 0;
  if (!SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, SEND_TIMEOUT_MS,
                           &result)) {
    return -1;
  }
  return static_cast<LRESULT>(result);
}

std::string className(HWND window) {
  char name[64] = {};
  GetClassNameA(window, name, sizeof name);
  return name;
}

struct Search {
  DWORD process;
  std::vector<HWND> found;
};

BOOL CALLBACK collectVisible(HWND window, LPARAM context) {
  // NOLINTNEXTLINE(performance-no-int-to-ptr): EnumWindows passes the search on
  auto* search = reinterpret_cast<Search*>(context);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  // A window that exists but is hidden counts as absent, as it would for a user.
  if (process == search->process && IsWindowVisible(window)) search->found.push_back(window);
  return TRUE;
}

std::vector<HWND> visibleWindowsOf(DWORD process) {
  Search search{process, {}};
  EnumWindows(collectVisible, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

BOOL CALLBACK collectChild(HWND window, LPARAM context) {
  // NOLINTNEXTLINE(performance-no-int-to-ptr): EnumChildWindows passes the list on
  reinterpret_cast<std::vector<HWND>*>(context)->push_back(window);
  return TRUE;
}

// EnumChildWindows also descends into the children's own children, so nested controls are in the
// list.
std::vector<HWND> childrenOf(HWND window) {
  std::vector<HWND> children;
  EnumChildWindows(window, collectChild, reinterpret_cast<LPARAM>(&children));
  return children;
}

// Makes the window's dialog the foreground window, as a user's click would; true when it is.
bool bringToFront(HWND window) {
  HWND root = GetAncestor(window, GA_ROOT);
  if (!root) return false;
  if (GetForegroundWindow() == root) return true;
  // Windows lets a process take the foreground only in its turn; joining the input of the
  // thread that has it lends the turn.
  const DWORD own = GetCurrentThreadId();
  const DWORD front = GetWindowThreadProcessId(GetForegroundWindow(), nullptr);
  // A thread cannot be joined to itself, and front is 0 when no window is in the foreground. A
  // join that succeeded must be undone below, or the two threads would go on sharing their input
  // state.
  const bool joined = front && front != own && AttachThreadInput(own, front, TRUE);
  SetForegroundWindow(root);
  if (joined) AttachThreadInput(own, front, FALSE);
  // Asked again because Windows may refuse the request.
  return GetForegroundWindow() == root;
}

// Works by exclusion: a visible window that has no control 1002 and is not the About box counts as
// a notice, so an unexpected message box is reported too.
bool isNotice(HWND window) {
  return GetDlgItem(window, 1002) == nullptr && windowText(window) != "About quorrel";
}

}  // namespace

std::string windowText(HWND window) {
  wchar_t text[1024] = {};
  // Windows copies the text of WM_GETTEXT between processes, so a local buffer works here. Text
  // beyond 1023 characters is cut off.
  if (sendW(window, WM_GETTEXT, sizeof text / sizeof *text, reinterpret_cast<LPARAM>(text)) < 0) {
    return "(no answer)";
  }
  return narrow(text);
}

std::string ownFolder() {
  std::string folder = modulePath(nullptr);
  return folder.erase(folder.find_last_of('\\'));
}

bool driverLibraryInstalled() {
  char folder[MAX_PATH];
  const UINT length = GetSystemDirectoryA(folder, sizeof folder);
  // When the buffer is too small the call returns the size it needs, so a length at or above the
  // buffer's size means failure.
  if (length == 0 || length >= sizeof folder) return false;
  return GetFileAttributesA((std::string(folder) + "\\FTD2XX.dll").c_str()) !=
         INVALID_FILE_ATTRIBUTES;
}

std::string readFile(const std::string& path) {
  std::ifstream file(streamPath(path), std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The first start of a program in this test process gets a minute more: 10000 becomes 70000 once,
// then stays 10000. Names are lower-cased because Windows paths ignore case, so two spellings
// count as one program.
DWORD startAllowanceMs(const std::string& program, DWORD usualMs) {
  static std::set<std::string> started;
  std::string name = program;
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return started.insert(name).second ? usualMs + 60000 : usualMs;
}

RunningQuorrel::RunningQuorrel(const std::string& program, const std::string& folder) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  std::wstring commandLine = L"\"" + widePath(program) + L"\"";
  const std::wstring workingFolder = widePath(folder);
  // CreateProcessW may write into the command line, so it needs a buffer of its own, and the
  // quotes keep a path with spaces in one piece. The null environment lets the child inherit the
  // test's variables, and an empty folder means the test's own current directory.
  if (!CreateProcessW(widePath(program).c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
                      nullptr, folder.empty() ? nullptr : workingFolder.c_str(), &startup, &info)) {
    return;
  }
  m_process = info.hProcess;
  m_thread = info.hThread;
  m_processId = info.dwProcessId;
  m_threadId = info.dwThreadId;
  // Until its first window waits for input: the waits of the tests count from there.
  WaitForInputIdle(m_process, startAllowanceMs(program, 10000));
}

// The wait after the kill matters: termination is not immediate, and until it is complete the
// process can still hold its files.
RunningQuorrel::~RunningQuorrel() {
  if (!m_process) return;
  if (!hasEnded()) {
    TerminateProcess(m_process, 1);
    WaitForSingleObject(m_process, 5000);
  }
  CloseHandle(m_thread);
  CloseHandle(m_process);
}

HWND RunningQuorrel::findWindow(const std::string& caption) const {
  for (HWND window : visibleWindowsOf(m_processId)) {
    if (windowText(window) == caption) return window;
  }
  return nullptr;
}

std::vector<std::string> RunningQuorrel::visibleCaptions() const {
  std::vector<std::string> captions;
  for (HWND window : visibleWindowsOf(m_processId)) captions.push_back(windowText(window));
  return captions;
}

std::string RunningQuorrel::describeScreen() const {
  // Checked first, since an ended program has no windows and its exit code tells more than "no
  // window at all".
  if (hasEnded()) return "the program had ended (exit code " + std::to_string(exitCode()) + ")";
  std::string description;
  for (HWND window : visibleWindowsOf(m_processId)) {
    if (!description.empty()) description += "; ";
    description += "window \"" + windowText(window) + "\"";
    Notice notice;
    if (isNotice(window) && readNotice(notice)) description += " saying \"" + notice.text + "\"";
  }
  return description.empty() ? "no window at all" : description;
}

// Reads the first notice among the visible windows and returns false if there is none. The first
// visible text control gives the message.
bool RunningQuorrel::readNotice(Notice& notice) const {
  for (HWND window : visibleWindowsOf(m_processId)) {
    if (!isNotice(window)) continue;
    // Starts from an empty notice, so nothing from an earlier poll into the same object remains.
    notice = Notice{windowText(window), "", {}, false};
    for (HWND child : childrenOf(window)) {
      if (!IsWindowVisible(child)) continue;
      const std::string cls = className(child);
      const LONG style = GetWindowLongA(child, GWL_STYLE);
      if (cls == "Button") {
        notice.buttons.push_back(windowText(child));
      } else if (cls == "Static" && (style & SS_TYPEMASK) == SS_ICON) {
        // An icon control may be empty, so it counts only if it returns a real icon handle; the -1
        // of a failed send does not count.
        notice.hasIcon = notice.hasIcon || sendW(child, STM_GETICON) > 0;
      } else if (cls == "Static" && notice.text.empty()) {
        notice.text = windowText(child);
      }
    }
    return true;
  }
  return false;
}

void RunningQuorrel::pressOk(HWND notice) {
  // Posted and not sent: a click may open or close a modal window, and a sent message would hold
  // the caller until its handler returned.
  PostMessageW(GetDlgItem(notice, IDOK), BM_CLICK, 0, 0);
}

int RunningQuorrel::checkState(HWND dialog, int id) {
  return static_cast<int>(sendW(control(dialog, id), BM_GETCHECK));
}

void RunningQuorrel::click(HWND dialog, int id) {
  // BM_CLICK may do nothing on a button whose dialog is not active, so the dialog is brought
  // forward first.
  bringToFront(dialog);
  PostMessageW(control(dialog, id), BM_CLICK, 0, 0);
}

HWND RunningQuorrel::focus() const {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  return GetGUIThreadInfo(m_threadId, &info) ? info.hwndFocus : nullptr;
}

// The key goes to the control with the focus, so that the dialog's own message loop can turn Enter
// or Escape into a button press. The program may need a moment to take the focus, hence the wait
// of up to 5 seconds.
bool RunningQuorrel::pressKey(UINT key) const {
  const std::vector<HWND> windows = visibleWindowsOf(m_processId);
  if (!windows.empty()) bringToFront(windows.front());
  HWND target = nullptr;
  if (!waitFor([&] { return (target = focus()) != nullptr; }, 5.0)) return false;
  return PostMessageW(target, WM_KEYDOWN, key, 1) &&
         PostMessageW(target, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001));
}

std::vector<std::string> RunningQuorrel::entries(HWND combo) {
  std::vector<std::string> texts;
  const LRESULT count = sendW(combo, CB_GETCOUNT);
  for (LRESULT i = 0; i < count; ++i) {
    // The length leaves out the terminating null, so the buffer gets one more: "Beta" reports 4
    // and needs 5. resize() then cuts the text at that null.
    const LRESULT length = sendW(combo, CB_GETLBTEXTLEN, i);
    std::wstring text(length > 0 ? length + 1 : 1, L'\0');
    sendW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text.data()));
    text.resize(wcslen(text.c_str()));
    texts.push_back(narrow(text));
  }
  return texts;
}

int RunningQuorrel::selection(HWND combo) {
  return static_cast<int>(sendW(combo, CB_GETCURSEL));
}

// Posted, because opening the list can bring up a notice, and a sent message would wait until it
// was dismissed.
void RunningQuorrel::openList(HWND combo) {
  PostMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
}

void RunningQuorrel::closeList(HWND combo) {
  PostMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
}

// CB_SETCURSEL does not notify the dialog of a changed selection, so the program sees the choice
// only when it asks the combo box.
void RunningQuorrel::select(HWND combo, int index) {
  sendW(combo, CB_SETCURSEL, index);
}

void RunningQuorrel::systemCommand(HWND dialog, unsigned command) {
  PostMessageW(dialog, WM_SYSCOMMAND, command, 0);
}

Rect RunningQuorrel::rectOf(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return {r.left, r.top, r.right, r.bottom};
}

std::string RunningQuorrel::inspect(const std::string& reportPath) const {
  const std::string pid = std::to_string(m_processId);
  // The program answers on two events named after its process id. The report is read only after
  // the second one is set, when the file is complete; a missing event or 10 seconds without an
  // answer leaves the fallback text.
  HANDLE request =
      OpenEventA(EVENT_MODIFY_STATE, FALSE, ("quorrel-inspect-request-" + pid).c_str());
  HANDLE done = OpenEventA(SYNCHRONIZE, FALSE, ("quorrel-inspect-done-" + pid).c_str());
  std::string report = "(the program did not answer the inspection)";
  if (request && done && SetEvent(request) && WaitForSingleObject(done, 10000) == WAIT_OBJECT_0) {
    report = readFile(reportPath);
  }
  // Either event may have failed to open, so each is closed on its own.
  if (request) CloseHandle(request);
  if (done) CloseHandle(done);
  return report;
}

bool RunningQuorrel::hasEnded() const {
  // A wait of zero returns at once and only asks whether the process has ended.
  return WaitForSingleObject(m_process, 0) == WAIT_OBJECT_0;
}

bool RunningQuorrel::waitForEnd(double seconds) const {
  return WaitForSingleObject(m_process, static_cast<DWORD>(seconds * 1000)) == WAIT_OBJECT_0;
}

DWORD RunningQuorrel::exitCode() const {
  DWORD code = STILL_ACTIVE;
  GetExitCodeProcess(m_process, &code);
  return code;
}
