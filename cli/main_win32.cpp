// quorrel-cli's entry point: the console, the driver library and the exit status. Everything
// else is the portable companion in this folder.
#include <windows.h>

#include <new>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_host.h"
#include "cli/exit_status.h"
#include "cli/performance_clock_win32.h"
#include "cli/quorrel_cli.h"
#include "device/library_driver_win32.h"

namespace {

// Lines end with CR LF, as every Windows console program's do. The bytes are the text as the
// driver gave it, written whole.
void writeLine(DWORD stream, const std::string& line) {
  HANDLE handle = GetStdHandle(stream);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
  const std::string bytes = line + "\r\n";
  DWORD written = 0;
  WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

class ConsoleHost : public CliHost {
 public:
  void out(const std::string& line) override { writeLine(STD_OUTPUT_HANDLE, line); }
  void err(const std::string& line) override { writeLine(STD_ERROR_HANDLE, line); }
  Driver* loadDriver(LibraryFault& fault) override {
    m_driver.emplace();
    fault = m_driver->fault();
    return m_driver->loaded() ? &*m_driver : nullptr;
  }
  // As the dialog's sorted list orders its entries.
  int compareText(const char* a, const char* b) const override { return lstrcmpiA(a, b); }
  Clock& clock() override { return m_clock; }

 private:
  std::optional<LibraryDriver> m_driver;
  PerformanceClock m_clock;
};

}  // namespace

int main(int argc, char** argv) {
  // Before anything else: no library Windows loads by name later comes from the working folder
  // or PATH.
  SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
  ConsoleHost host;
  // Text is collected on the heap (the device list above all); running out of memory while
  // doing so ends the run with a message, not with the runtime's abort.
  try {
    return runQuorrelCli(std::vector<std::string>(argv + 1, argv + argc), host);
  } catch (const std::bad_alloc&) {
    host.err("quorrel-cli: not enough memory");
    return EXIT_DEVICE_FAILED;
  }
}
