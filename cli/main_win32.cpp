// quorrel-cli's entry point: the console, the driver library, Ctrl+C and the exit status.
// Everything else is the portable companion in this folder.
#include <windows.h>

#include <new>
#include <optional>
#include <string>
#include <vector>

#include "cli/framework/cli_host.h"
#include "cli/framework/exit_status.h"
#include "cli/framework/text_renderer.h"
#include "cli/quorrel_cli.h"
#include "device/library_driver_win32.h"
#include "device/performance_clock_win32.h"

namespace {

// Set once the user asks the program to stop. A console control handler takes no argument, so
// this event, and the thread whose reading of standard input a stop must cut short, are the
// program's only globals.
HANDLE stopEvent = nullptr;
HANDLE mainThread = nullptr;

// Runs on a thread of its own. The command sees the event between driver calls, finishes the
// call under way, leaves the device as it promises, closes it and ends the program; for Ctrl+C
// the handler only has to say it is handled. When the console closes (or the user logs off),
// Windows ends the process as soon as the handler returns, so it waits for the program to end
// itself.
BOOL WINAPI onConsoleControl(DWORD event) {
  SetEvent(stopEvent);
  // A session waiting for its next line reads nothing more.
  if (mainThread) CancelSynchronousIo(mainThread);
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) return TRUE;
  Sleep(INFINITE);
  return TRUE;
}

bool isConsole(HANDLE handle) {
  DWORD mode = 0;
  return GetConsoleMode(handle, &mode) != 0;
}

// Lines end with CR LF, as every Windows console program's do. On a console the text is shown as
// typed: the driver's 8-bit text is in the ANSI code page, which a console would show in the OEM
// one, so it is written as UTF-16. Redirected, the bytes are the driver's, so that a captured
// description passed back as a DEVICE matches byte for byte. False when the line was not written
// whole.
bool writeLine(DWORD stream, const std::string& line) {
  HANDLE handle = GetStdHandle(stream);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
  const std::string bytes = line + "\r\n";
  const int size = static_cast<int>(bytes.size());
  if (isConsole(handle)) {
    std::wstring text(bytes.size(), L'\0');
    const int length = MultiByteToWideChar(CP_ACP, 0, bytes.data(), size, text.data(), size);
    DWORD written = 0;
    return length > 0 &&
           WriteConsoleW(handle, text.data(), static_cast<DWORD>(length), &written, nullptr) &&
           written == static_cast<DWORD>(length);
  }
  DWORD written = 0;
  return WriteFile(handle, bytes.data(), static_cast<DWORD>(size), &written, nullptr) &&
         written == static_cast<DWORD>(size);
}

class ConsoleHost : public CliHost {
 public:
  void out(const std::string& line) override {
    if (!writeLine(STD_OUTPUT_HANDLE, line)) m_outputFailed = true;
  }
  void err(const std::string& line) override { writeLine(STD_ERROR_HANDLE, line); }
  bool readLine(std::string& line) override {
    std::size_t end = m_input.find('\n');
    while (end == std::string::npos && !m_inputEnded && !stopRequested()) {
      char chunk[4096];
      DWORD read = 0;
      // Whatever has come, not a whole buffer: a pipe's writer waits for the reply.
      if (!ReadFile(GetStdHandle(STD_INPUT_HANDLE), chunk, sizeof chunk, &read, nullptr) ||
          read == 0) {
        m_inputEnded = true;
      }
      m_input.append(chunk, read);
      end = m_input.find('\n');
    }
    // The last line may lack its line ending.
    if (stopRequested() || (end == std::string::npos && m_input.empty())) return false;
    line = m_input.substr(0, end);
    m_input.erase(0, end == std::string::npos ? end : end + 1);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
  }
  bool outputFailed() const override { return m_outputFailed; }
  Driver* loadDriver(LibraryNotice& notice) override {
    m_driver.emplace();
    notice = m_driver->notice();
    return m_driver->loaded() ? &*m_driver : nullptr;
  }
  // As the dialog's sorted list orders its entries.
  int compareText(const char* a, const char* b) const override { return lstrcmpiA(a, b); }
  Clock& clock() override { return m_clock; }
  bool stopRequested() const override { return WaitForSingleObject(stopEvent, 0) == WAIT_OBJECT_0; }

 private:
  std::optional<LibraryDriver> m_driver;
  PerformanceClock m_clock{stopEvent};
  bool m_outputFailed = false;
  std::string m_input;
  bool m_inputEnded = false;
};

}  // namespace

int main(int argc, char** argv) {
  // Before anything else: no library Windows loads by name later comes from the working folder
  // or PATH.
  SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
  stopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &mainThread, 0,
                  FALSE, DUPLICATE_SAME_ACCESS);
  if (stopEvent) SetConsoleCtrlHandler(onConsoleControl, TRUE);
  ConsoleHost host;
  // Text is collected on the heap (the device list above all); running out of memory while
  // doing so ends the run with a message, not with the runtime's abort.
  try {
    return runQuorrelCli(std::vector<std::string>(argv + 1, argv + argc), host);
  } catch (const std::bad_alloc&) {
    TextRenderer(host).show(Outcome::failed(EXIT_DEVICE_FAILED, "not enough memory"));
    return EXIT_DEVICE_FAILED;
  }
}
