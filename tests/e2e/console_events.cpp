/*
 * Delivers a console event through a second process and turns that process's exit status into a
 * message. deliverConsoleEvent starts this program again and waits for it; deliverAsHelper,
 * running there, attaches to the target's console, sends the event and returns the status that why
 * decodes. Both sides must agree on the status layout and on the "EVENT:PROCESS-ID" argument.
 */
#include "tests/e2e/console_events.h"

#include <cstdlib>
#include <string>

#include "tests/support/utf8_path_win32.h"

namespace {

// The helper's exit statuses: 0, or the step that failed plus the error.
constexpr DWORD ATTACH_FAILED = 0x10000;
constexpr DWORD SEND_FAILED = 0x20000;
constexpr DWORD NO_WINDOW = 0x30000;
// The low 16 bits carry the Windows error and the bits above them the step: 0x20006 is a failed
// send with error 6.
constexpr DWORD ERROR_MASK = 0xFFFF;
constexpr DWORD HELPER_LIMIT_MS = 20000;

// The helper is on the target's console while it sends: the event reaches it too.
BOOL WINAPI ignoreTheEvent(DWORD) {
  // TRUE marks the event as handled, so the default handler, which would end the helper, does not
  // run.
  return TRUE;
}

std::string why(DWORD status) {
  const std::string error = std::to_string(status & ERROR_MASK);
  switch (status & ~ERROR_MASK) {
    case ATTACH_FAILED:
      return "AttachConsole failed with error " + error;
    case SEND_FAILED:
      return "GenerateConsoleCtrlEvent failed with error " + error;
    case NO_WINDOW:
      return "the console has no window to close";
    default:
      return "the helper ended with status " + std::to_string(status);
  }
}

}  // namespace

std::string deliverConsoleEvent(DWORD processId, ConsoleEvent event) {
  std::wstring commandLine =
      widePath("\"" + modulePath(nullptr) + "\" " + DELIVER_CONSOLE_EVENT + " " +
               std::to_string(static_cast<int>(event)) + ":" + std::to_string(processId));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION helper{};
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS,
                      nullptr, nullptr, &startup, &helper)) {
    return "the helper could not be started (error " + std::to_string(GetLastError()) + ")";
  }
  CloseHandle(helper.hThread);
  // This value survives if the wait does not succeed, which is how a timeout is told from an exit
  // below.
  DWORD status = STILL_ACTIVE;
  if (WaitForSingleObject(helper.hProcess, HELPER_LIMIT_MS) == WAIT_OBJECT_0) {
    GetExitCodeProcess(helper.hProcess, &status);
  } else {
    TerminateProcess(helper.hProcess, 1);
  }
  CloseHandle(helper.hProcess);
  if (status == STILL_ACTIVE) return "the helper was still running after 20 s";
  // A console that closes ends the helper too, if it is still on it by then.
  if (status == 0 || (event == ConsoleEvent::CLOSE && status == 0xC000013Au)) return "";
  return why(status);
}

int deliverAsHelper(const char* argument) {
  char* rest = nullptr;
  const long event = std::strtol(argument, &rest, 10);
  const DWORD processId = std::strtoul(*rest == ':' ? rest + 1 : rest, nullptr, 10);
  // A process can be attached to one console at most, so any present one must go before
  // AttachConsole.
  FreeConsole();
  if (!AttachConsole(processId)) return static_cast<int>(ATTACH_FAILED | GetLastError());
  // Must come before the send, or the event could end the helper before it returns its status.
  SetConsoleCtrlHandler(ignoreTheEvent, TRUE);
  DWORD status = 0;
  if (event == static_cast<long>(ConsoleEvent::CLOSE)) {
    // GenerateConsoleCtrlEvent can send just Ctrl+C and Ctrl+Break, so closing goes through the
    // console's window as a posted message.
    const HWND window = GetConsoleWindow();
    if (!window) {
      status = NO_WINDOW;
    } else if (!PostMessageW(window, WM_CLOSE, 0, 0)) {
      status = SEND_FAILED | GetLastError();
    }
  } else {
    const DWORD key =
        event == static_cast<long>(ConsoleEvent::CTRL_C) ? CTRL_C_EVENT : CTRL_BREAK_EVENT;
    // Group 0 addresses the processes sharing this console, which is why attaching to the target's
    // comes first.
    if (!GenerateConsoleCtrlEvent(key, 0)) status = SEND_FAILED | (GetLastError() & ERROR_MASK);
  }
  FreeConsole();
  return static_cast<int>(status);
}

bool underWine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  // Wine's ntdll exports this function and Windows' own does not.
  return ntdll && GetProcAddress(ntdll, "wine_get_version");
}
