// quorrel-cli's entry point: the console, the driver library, Ctrl+C and the exit status.
// Everything else is the portable companion in this folder.
#include <windows.h>

#include <atomic>
#include <cwchar>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "cli/framework/cli_host.h"
#include "cli/framework/exit_status.h"
#include "cli/framework/text_renderer.h"
#include "cli/quorrel_cli.h"
#include "cli/standard_input_win32.h"
#include "device/code_page_text_win32.h"
#include "device/library_driver_win32.h"
#include "device/performance_clock_win32.h"

namespace {

// Set once the program is to stop, and why: the user asked (Ctrl+C, the console closing), or
// the program that drives a session is gone. A console control handler takes no argument, so
// these are the program's only globals.
HANDLE stopEvent = nullptr;
std::atomic<CommandHost::Stop> programStop{CommandHost::Stop::NONE};

void requestStop(CommandHost::Stop why) {
  CommandHost::Stop none = CommandHost::Stop::NONE;
  programStop.compare_exchange_strong(none, why);
  SetEvent(stopEvent);
}

void callerGone() {
  requestStop(CommandHost::Stop::CALLER_GONE);
}

void leaseEnded() {
  requestStop(CommandHost::Stop::LEASE_ENDED);
}

// Runs on a thread of its own. The command sees the event between driver calls, finishes the
// call under way, leaves the device as it promises, closes it and ends the program; for Ctrl+C
// the handler only has to say it is handled. When the console closes (or the user logs off),
// Windows ends the process as soon as the handler returns, so it waits for the program to end
// itself.
BOOL WINAPI onConsoleControl(DWORD event) {
  requestStop(CommandHost::Stop::INTERRUPTED);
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
  bool readLine(InputLine& line) override { return input().readLine(line); }
  void stopAtEndOfInput() override { input().callAtEnd(&callerGone); }
  void leaseInput(std::uint32_t milliseconds) override {
    input().leaseFor(milliseconds, &leaseEnded);
  }
  void dropInput() override { input().dropLines(); }
  bool outputFailed() const override { return m_outputFailed; }
  TextCharacters characters(const std::string& text) const override {
    return charactersInCodePage(text, CP_ACP);
  }
  Driver* loadDriver(LibraryNotice& notice) override {
    m_driver.emplace();
    notice = m_driver->notice();
    return m_driver->loaded() ? &*m_driver : nullptr;
  }
  // As the dialog's sorted list orders its entries.
  int compareText(const char* a, const char* b) const override { return lstrcmpiA(a, b); }
  Clock& clock() override { return m_clock; }
  Stop stopReason() const override { return programStop.load(); }

 private:
  std::optional<LibraryDriver> m_driver;
  PerformanceClock m_clock{stopEvent};
  // Made when a session first asks for it, and never destroyed (standard_input_win32.h).
  StandardInput& input() {
    if (!m_input) m_input = new StandardInput(stopEvent);
    return *m_input;
  }

  bool m_outputFailed = false;
  StandardInput* m_input = nullptr;
};

// The words as Windows gives them, in UTF-16, each in the ANSI code page the driver's text is in:
// exactly, or not at all. The C runtime's 8-bit words would hold look-alikes for what the code
// page lacks, and split the line after that mapping (a full-width quote becoming a real one).
std::vector<CommandWord> commandWords(int argc, wchar_t** argv) {
  std::vector<CommandWord> words;
  for (int i = 1; i < argc; ++i) {
    const std::size_t units = std::wcslen(argv[i]);
    CommandWord word;
    word.exact = exactlyInCodePage(argv[i], units, CP_ACP, word.text);
    if (!word.exact) word.text = shownInCodePage(argv[i], units, CP_ACP);
    words.push_back(std::move(word));
  }
  return words;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  // Before anything else: no library Windows loads by name later comes from the working folder
  // or PATH.
  SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
  stopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (stopEvent) SetConsoleCtrlHandler(onConsoleControl, TRUE);
  ConsoleHost host;
  // Text is collected on the heap (the device list above all); running out of memory while
  // doing so ends the run with a message, not with the runtime's abort.
  try {
    return runQuorrelCliOn(commandWords(argc, argv), host);
  } catch (const std::bad_alloc&) {
    TextRenderer(host).show(Outcome::failed(EXIT_DEVICE_FAILED, "not enough memory"));
    return EXIT_DEVICE_FAILED;
  }
}
