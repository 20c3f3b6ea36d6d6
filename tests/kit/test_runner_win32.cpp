// The test kit's runner: runs every Windows test program of the kit in turn from the kit's own
// folder, keeps their output in one log under %TEMP%, prints a line of progress per program and
// last "N passed, M failed", counting test cases (", K skipped" follows when a case skipped
// itself, as the cases that would load an installed driver do). A case counts as passed or
// skipped only when its program said so; every other case the program holds (failed, or never
// reached because the program crashed or hung) counts as failed. Exit status 0 only when
// nothing failed. It writes nothing but the log.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

struct TestProgram {
  const char* path;  // from the kit's folder
  const char* what;
};

const TestProgram PROGRAMS[] = {
    {"tests\\quorrel_unit_tests.exe", "the device logic and quorrel-cli's commands"},
    {"tests\\dialog_templates_tests.exe", "the window's templates and texts"},
    {"simulator\\library_driver_tests.exe", "loading and calling the driver library"},
    {"tests\\dialog_layer_tests.exe", "the window layer, in windows of its own"},
    {"e2e\\quorrel_cli_e2e_tests.exe", "quorrel-cli.exe, run as a script runs it"},
    {"e2e\\quorrel_e2e_tests.exe", "quorrel.exe, driven from outside"},
};

// Longer than any program of the kit takes; a program still running then has hung.
constexpr DWORD PROGRAM_TIME_LIMIT_MS = 15 * 60 * 1000;

std::string ownFolder() {
  char path[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  std::string folder(path, length < sizeof path ? length : 0);
  return folder.substr(0, folder.find_last_of('\\'));
}

std::string logPath() {
  char folder[MAX_PATH];
  const DWORD length = GetTempPathA(sizeof folder, folder);
  SYSTEMTIME now;
  GetLocalTime(&now);
  char name[64];
  static_cast<void>(std::snprintf(name, sizeof name, "quorrel-tests-%04u%02u%02u-%02u%02u%02u.log",
                                  now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
                                  now.wSecond));
  return std::string(folder, length < sizeof folder ? length : 0) + name;
}

class Log {
 public:
  explicit Log(const std::string& path) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    m_file = CreateFileA(path.c_str(), FILE_APPEND_DATA | GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  ~Log() {
    if (ok()) CloseHandle(m_file);
  }
  Log(const Log&) = delete;
  Log& operator=(const Log&) = delete;

  bool ok() const { return m_file != INVALID_HANDLE_VALUE; }
  HANDLE handle() const { return m_file; }
  void write(const std::string& text) const {
    DWORD written = 0;
    WriteFile(m_file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  }
  std::uint64_t size() const {
    LARGE_INTEGER size{};
    GetFileSizeEx(m_file, &size);
    return static_cast<std::uint64_t>(size.QuadPart);
  }
  // What was written from `offset` on.
  std::string since(std::uint64_t offset) const {
    std::string text(static_cast<std::size_t>(size() - offset), '\0');
    LARGE_INTEGER at{};
    at.QuadPart = static_cast<LONGLONG>(offset);
    DWORD read = 0;
    if (text.empty() || !SetFilePointerEx(m_file, at, nullptr, FILE_BEGIN) ||
        !ReadFile(m_file, text.data(), static_cast<DWORD>(text.size()), &read, nullptr)) {
      read = 0;
    }
    text.resize(read);
    return text;
  }

 private:
  HANDLE m_file;
};

// Runs the program with its output appended to the log; its exit status, or -1 when it could
// not be started or did not end in time.
long run(const std::string& program, const std::string& arguments, const std::string& folder,
         const Log& log) {
  std::string commandLine = "\"" + program + "\" " + arguments;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = log.handle();
  startup.hStdError = log.handle();
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                      folder.c_str(), &startup, &process)) {
    return -1;
  }
  CloseHandle(process.hThread);
  DWORD status = 0;
  if (WaitForSingleObject(process.hProcess, PROGRAM_TIME_LIMIT_MS) != WAIT_OBJECT_0) {
    TerminateProcess(process.hProcess, 1);
    WaitForSingleObject(process.hProcess, 5000);
    CloseHandle(process.hProcess);
    return -1;
  }
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hProcess);
  return static_cast<long>(status);
}

// Lines of the text that start so, and end so when `end` is given.
int countLines(const std::string& text, const std::string& start, const std::string& end = "") {
  int count = 0;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t stop = text.find('\n', at);
    const std::size_t next = stop == std::string::npos ? text.size() : stop + 1;
    stop = stop == std::string::npos ? text.size() : stop;
    if (stop > at && text[stop - 1] == '\r') --stop;
    const std::string line = text.substr(at, stop - at);
    count += line.compare(0, start.size(), start) == 0 && line.size() >= end.size() &&
             line.compare(line.size() - end.size(), end.size(), end) == 0;
    at = next;
  }
  return count;
}

// How a program's cases ended, from its output: a case's own result line ends with its time.
struct Results {
  int passed = 0;
  int skipped = 0;
  int failed = 0;
};

Results resultsOf(const std::string& output, int cases, long status) {
  Results results;
  results.passed = countLines(output, "[       OK ] ", " ms)");
  results.skipped = countLines(output, "[  SKIPPED ] ", " ms)");
  if (results.passed + results.skipped > cases) results.passed = cases - results.skipped;
  results.failed = cases - results.passed - results.skipped;
  if (status != 0 && results.failed == 0) {
    // It said every case passed, then failed all the same: its last case did not end well.
    results.failed = 1;
    if (results.passed > 0) --results.passed;
  }
  return results;
}

void say(const std::string& line) {
  static_cast<void>(std::fputs((line + "\n").c_str(), stdout));
  static_cast<void>(std::fflush(stdout));
}

// Keeps the window of a double-clicked run open until its result has been read.
void waitForEnterOnAConsole() {
  DWORD mode = 0;
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  if (!GetConsoleMode(input, &mode)) return;
  static_cast<void>(std::fputs("Press Enter to close this window.", stdout));
  static_cast<void>(std::fflush(stdout));
  char line[16];
  DWORD read = 0;
  ReadFile(input, line, sizeof line, &read, nullptr);
}

}  // namespace

int main() {
  const std::string kit = ownFolder();
  const std::string path = logPath();
  const Log log(path);
  if (!log.ok()) {
    say("run-tests: cannot write the log " + path);
    return 1;
  }
  say("quorrel test kit: " + std::to_string(sizeof PROGRAMS / sizeof PROGRAMS[0]) +
      " test programs; their output goes to " + path);
  Results all;
  int n = 0;
  for (const TestProgram& test : PROGRAMS) {
    const std::string program = kit + "\\" + test.path;
    const std::string folder = program.substr(0, program.find_last_of('\\'));
    ++n;
    log.write(std::string("==== ") + test.path + " --gtest_list_tests\r\n");
    std::uint64_t start = log.size();
    const long listed = run(program, "--gtest_list_tests", folder, log);
    // A test case is an indented line of the listing; its suite stands unindented above it.
    const int cases = listed == 0 ? countLines(log.since(start), "  ") : 0;
    log.write(std::string("==== ") + test.path + "\r\n");
    start = log.size();
    const long status = cases > 0 ? run(program, "--gtest_color=no", folder, log) : -1;
    const Results results = resultsOf(log.since(start), cases, status);
    all.passed += results.passed;
    all.skipped += results.skipped;
    all.failed += results.failed;
    std::string progress =
        std::to_string(results.passed) + " of " + std::to_string(cases) + " passed";
    if (results.skipped) progress += ", " + std::to_string(results.skipped) + " skipped";
    say("[" + std::to_string(n) + "/" + std::to_string(sizeof PROGRAMS / sizeof PROGRAMS[0]) +
        "] " + test.what + ": " + (cases == 0 ? std::string("could not be run") : progress));
  }
  say(all.failed == 0 ? "Every test passed." : "Some tests failed; the log says which.");
  std::string last =
      std::to_string(all.passed) + " passed, " + std::to_string(all.failed) + " failed";
  if (all.skipped) last += ", " + std::to_string(all.skipped) + " skipped";
  say(last);
  waitForEnterOnAConsole();
  return all.failed == 0 ? 0 : 1;
}
