// The test kit's runner: runs every Windows test program of the kit in turn from the kit's own
// folder, keeps their output in one log under %TEMP%, prints a line of progress per program and
// last "N passed, M failed" (", K skipped" follows when some were), counting test cases as the
// portable verdict (verdict.h) judges them. Each program runs in a job object, so that when it
// ends, or is stopped at its time limit (--limit SECONDS), nothing it started is left running.
// Exit status 0 only when nothing failed. It writes nothing but the log.
#include <windows.h>

// After windows.h, whose types they use.
#include <bcrypt.h>
#include <tlhelp32.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "kit_programs.h"
#include "tests/kit/kit_files.h"
#include "tests/kit/runner_arguments.h"
#include "tests/kit/verdict.h"

namespace {

constexpr int PROGRAM_COUNT = sizeof PROGRAMS / sizeof PROGRAMS[0];

// The test programs name their files from their own folder in buffers of MAX_PATH characters;
// the longest such name is the kit's folder and 48 more ("\e2e\..\simulator\FTD2XX_....dll").
constexpr std::size_t LONGEST_NAME_IN_KIT = 48;
constexpr std::size_t LONGEST_FOLDER = MAX_PATH - 1 - LONGEST_NAME_IN_KIT;

void say(const std::string& line) {
  static_cast<void>(std::fputs((line + "\n").c_str(), stdout));
  static_cast<void>(std::fflush(stdout));
}

std::wstring wide(const std::string& text) {
  std::wstring converted(text.size(), L'\0');
  const int length = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()),
                                         converted.data(), static_cast<int>(converted.size()));
  converted.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
  return converted;
}

// The runner's own folder, as long as Windows allows; empty when it cannot be had whole.
std::wstring ownFolder() {
  std::wstring path(32768, L'\0');
  const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  if (length == 0 || length >= path.size()) return L"";
  path.resize(length);
  return path.substr(0, path.find_last_of(L'\\'));
}

// A path as the console shows it, in the ANSI code page (a letter it lacks shows as '?').
std::string shown(const std::wstring& text) {
  const int size = static_cast<int>(text.size());
  const int bytes = WideCharToMultiByte(CP_ACP, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string converted(static_cast<std::size_t>(bytes > 0 ? bytes : 0), '\0');
  WideCharToMultiByte(CP_ACP, 0, text.data(), size, converted.data(), bytes, nullptr, nullptr);
  return converted;
}

// In the user's temporary folder, whatever letters its path holds.
std::wstring logPath() {
  wchar_t folder[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
  SYSTEMTIME now;
  GetLocalTime(&now);
  char name[64];
  static_cast<void>(std::snprintf(name, sizeof name, "quorrel-tests-%04u%02u%02u-%02u%02u%02u.log",
                                  now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
                                  now.wSecond));
  return std::wstring(folder, length <= MAX_PATH ? length : 0) + wide(name);
}

class Handle {
 public:
  explicit Handle(HANDLE handle = nullptr) : m_handle(handle) {}
  ~Handle() {
    if (m_handle && m_handle != INVALID_HANDLE_VALUE) CloseHandle(m_handle);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return m_handle; }
  HANDLE* put() { return &m_handle; }
  bool valid() const { return m_handle && m_handle != INVALID_HANDLE_VALUE; }

 private:
  HANDLE m_handle;
};

class Log {
 public:
  explicit Log(const std::wstring& path)
      : m_file(CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  bool ok() const { return m_file.valid(); }
  void write(const std::string& text) const {
    DWORD written = 0;
    WriteFile(m_file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  }

 private:
  Handle m_file;
};

// What is in the pipe now, without waiting for more.
void drain(HANDLE pipe, std::string& output, const Log& log) {
  for (;;) {
    DWORD available = 0;
    if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr) || available == 0) return;
    std::string chunk(available, '\0');
    DWORD read = 0;
    if (!ReadFile(pipe, chunk.data(), available, &read, nullptr) || read == 0) return;
    chunk.resize(read);
    output += chunk;
    log.write(chunk);
  }
}

// A program to run: its path, its arguments, and the folder it runs in.
struct Command {
  std::wstring program;
  std::wstring arguments;
  std::wstring folder;
};

// One debug event of the program, handled as a debugger that only watches: the loader's breakpoint
// and every first-chance exception go back to the program to handle; an exception nothing in it
// handled (its second chance) ends it there, before Windows, or Wine, can show a crash dialog
// and wait for a click. Gives the code of that exception, or 0.
DWORD handleDebugEvent(const DEBUG_EVENT& event, HANDLE process) {
  DWORD next = DBG_CONTINUE;
  DWORD crashed = 0;
  // A debug event is a union, told apart by its code: Win32 gives it no other form.
  // NOLINTBEGIN(cppcoreguidelines-pro-type-union-access)
  switch (event.dwDebugEventCode) {
    case CREATE_PROCESS_DEBUG_EVENT:
      if (event.u.CreateProcessInfo.hFile) CloseHandle(event.u.CreateProcessInfo.hFile);
      break;
    case LOAD_DLL_DEBUG_EVENT:
      if (event.u.LoadDll.hFile) CloseHandle(event.u.LoadDll.hFile);
      break;
    case EXCEPTION_DEBUG_EVENT: {
      const EXCEPTION_RECORD& record = event.u.Exception.ExceptionRecord;
      if (!event.u.Exception.dwFirstChance) {
        crashed = record.ExceptionCode;
        TerminateProcess(process, record.ExceptionCode);
      } else if (record.ExceptionCode != EXCEPTION_BREAKPOINT) {
        next = DBG_EXCEPTION_NOT_HANDLED;
      }
      break;
    }
    default:
      break;
  }
  // NOLINTEND(cppcoreguidelines-pro-type-union-access)
  ContinueDebugEvent(event.dwProcessId, event.dwThreadId, next);
  return crashed;
}

// Runs the program in a job of its own, as its debugger, its output read from a pipe into
// `output` and the log. When it ends, or at the limit, the job ends whatever it started.
// While it runs past a minute, says once a minute what it is in, so that a long wait shows
// something: "... still running Kit.Second (2 min)" (the case under way, or `what`).
kit::Start run(const Command& command, DWORD limitSeconds, const Log& log,
               const std::string& what) {
  kit::Start ran;
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  Handle reader;
  Handle writer;
  Handle nothing(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                             OPEN_EXISTING, 0, nullptr));
  Handle job(CreateJobObjectW(nullptr, nullptr));
  if (!CreatePipe(reader.put(), writer.put(), &inherit, 0) || !job.valid()) {
    ran.startError = GetLastError();
    return ran;
  }
  SetHandleInformation(reader.get(), HANDLE_FLAG_INHERIT, 0);
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits);

  std::wstring commandLine = L"\"" + command.program + L"\" " + command.arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nothing.get();
  startup.hStdOutput = writer.get();
  startup.hStdError = writer.get();
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(command.program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                      CREATE_SUSPENDED | DEBUG_ONLY_THIS_PROCESS, nullptr, command.folder.c_str(),
                      &startup, &process)) {
    ran.startError = GetLastError();
    return ran;
  }
  const Handle thread(process.hThread);
  const Handle child(process.hProcess);
  // In the job before it runs, so that nothing it starts escapes it.
  AssignProcessToJobObject(job.get(), child.get());
  ResumeThread(thread.get());
  ran.started = true;
  const ULONGLONG start = GetTickCount64();
  const ULONGLONG deadline = start + ULONGLONG{limitSeconds} * 1000;
  ULONGLONG minutes = 0;
  for (bool ended = false; !ended;) {
    drain(reader.get(), ran.output, log);
    if ((GetTickCount64() - start) / 60000 > minutes) {
      minutes = (GetTickCount64() - start) / 60000;
      const std::string under = kit::caseUnderWay(ran.output);
      say("... still running " + (under.empty() ? what : under) + " (" + std::to_string(minutes) +
          " min)");
    }
    DEBUG_EVENT event{};
    if (WaitForDebugEvent(&event, 20)) {
      ended = event.dwDebugEventCode == EXIT_PROCESS_DEBUG_EVENT;
      const DWORD crashed = handleDebugEvent(event, child.get());
      if (crashed) ran.exception = crashed;
    } else if (WaitForSingleObject(child.get(), 0) == WAIT_OBJECT_0) {
      ended = true;
    }
    if (!ended && GetTickCount64() >= deadline) {
      ran.timedOut = true;
      TerminateJobObject(job.get(), 1);
      WaitForSingleObject(child.get(), 5000);
      break;
    }
  }
  DebugActiveProcessStop(process.dwProcessId);
  drain(reader.get(), ran.output, log);
  DWORD status = 0;
  GetExitCodeProcess(child.get(), &status);
  ran.status = status;
  TerminateJobObject(job.get(), 0);
  return ran;
}

// The process that started this one, by its id; 0 when it cannot be told.
DWORD parentProcess() {
  const Handle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot.valid()) return 0;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  const DWORD self = GetCurrentProcessId();
  for (BOOL more = Process32FirstW(snapshot.get(), &entry); more;
       more = Process32NextW(snapshot.get(), &entry)) {
    if (entry.th32ProcessID == self) return entry.th32ParentProcessID;
  }
  return 0;
}

// Keeps the window of a double-clicked run open until its result has been read.
void waitForEnterWhenDoubleClicked() {
  DWORD mode = 0;
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  const bool console = GetConsoleMode(input, &mode) != 0;
  DWORD processes[8] = {};
  const DWORD count = GetConsoleProcessList(processes, 8);
  const DWORD parent = parentProcess();
  bool parentShares = false;
  for (DWORD i = 0; i < count && i < 8; ++i) parentShares = parentShares || processes[i] == parent;
  const char* launch = std::getenv("QUORREL_KIT_LAUNCH");
  if (!kit::waitsForEnter(console, static_cast<int>(count), parentShares, launch ? launch : "")) {
    return;
  }
  static_cast<void>(std::fputs("Press Enter to close this window.", stdout));
  static_cast<void>(std::fflush(stdout));
  char line[16];
  DWORD read = 0;
  ReadFile(input, line, sizeof line, &read, nullptr);
}

// A file's SHA-256 in lower-case hex, by the system's own hashing; nothing when it cannot be read.
std::optional<std::string> sha256Of(const std::wstring& path) {
  const Handle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return std::nullopt;
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  if (BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0) != 0) {
    return std::nullopt;
  }
  BCRYPT_HASH_HANDLE hash = nullptr;
  unsigned char digest[32] = {};
  bool whole = BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0) == 0;
  std::vector<unsigned char> chunk(1 << 16);
  for (DWORD read = 0; whole;) {
    if (!ReadFile(file.get(), chunk.data(), static_cast<DWORD>(chunk.size()), &read, nullptr)) {
      whole = false;
    } else if (read == 0) {
      break;
    } else {
      whole = BCryptHashData(hash, chunk.data(), read, 0) == 0;
    }
  }
  whole = whole && BCryptFinishHash(hash, digest, sizeof digest, 0) == 0;
  if (hash) BCryptDestroyHash(hash);
  BCryptCloseAlgorithmProvider(algorithm, 0);
  if (!whole) return std::nullopt;
  std::string hex;
  for (unsigned char byte : digest) {
    char two[3];
    static_cast<void>(std::snprintf(two, sizeof two, "%02x", byte));
    hex += two;
  }
  return hex;
}

// The kit's path of a program, as Windows writes it.
std::string windowsPath(std::string path) {
  for (char& c : path) c = c == '/' ? '\\' : c;
  return path;
}

}  // namespace

// What is wrong with the kit's files, in one line; empty when every file is the kit's own.
std::string kitFault(const std::wstring& kit) {
  std::string list;
  {
    const Handle file(CreateFileW((kit + L"\\" + wide(kit::KIT_FILES)).c_str(), GENERIC_READ,
                                  FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                  nullptr));
    if (!file.valid()) {
      return std::string("the kit is incomplete: ") + kit::KIT_FILES +
             " is missing; unzip the kit again";
    }
    char chunk[4096];
    for (DWORD read = 0; ReadFile(file.get(), chunk, sizeof chunk, &read, nullptr) && read > 0;) {
      list.append(chunk, read);
    }
  }
  const std::optional<std::vector<kit::KitFile>> files = kit::parseKitFiles(list);
  if (!files) {
    return std::string("the kit has been changed: ") + kit::KIT_FILES +
           " is not the one it came with; unzip the kit again";
  }
  return kit::kitFault(*files, [&](const std::string& path) {
    return sha256Of(kit + L"\\" + wide(windowsPath(path)));
  });
}

namespace {

// Every test program in turn; the status the runner ends with. Each way it ends says why in its
// last line.
int runKit(int argc, char** argv) {
  const kit::RunnerArguments arguments =
      kit::readRunnerArguments(std::vector<std::string>(argv + 1, argv + argc));
  if (arguments.kind == kit::RunnerArguments::Kind::HELP) {
    say(kit::runnerUsage());
    return 0;
  }
  if (arguments.kind == kit::RunnerArguments::Kind::REFUSED) {
    say("run-tests: " + arguments.reason);
    say(kit::runnerUsage());
    return 2;
  }
  const auto limitSeconds = static_cast<DWORD>(arguments.limitSeconds);
  const std::wstring kit = ownFolder();
  if (kit.empty() || kit.size() > LONGEST_FOLDER) {
    say("run-tests: the kit's folder path is too long (at most " + std::to_string(LONGEST_FOLDER) +
        " characters); unzip the kit into a folder with a shorter path, such as C:\\quorrel-tests");
    return 2;
  }
  // Before anything runs: a kit with a file missing or changed would only fail for that.
  const std::string fault = kitFault(kit);
  if (!fault.empty()) {
    say("run-tests: " + windowsPath(fault));
    return 2;
  }
  // The test programs run as they would without a debugger: Windows gives a debugged program its
  // debug heap unless told not to.
  SetEnvironmentVariableW(L"_NO_DEBUG_HEAP", L"1");
  const std::wstring path = logPath();
  const Log log(path);
  if (!log.ok()) {
    say("run-tests: cannot write the log " + shown(path));
    return 1;
  }
  say("quorrel test kit: " + std::to_string(PROGRAM_COUNT) +
      " test programs; their output goes to " + shown(path));
  kit::Totals totals;
  int n = 0;
  for (const TestProgram& test : PROGRAMS) {
    const std::string path = windowsPath(test.path);
    const std::wstring program = kit + L"\\" + wide(path);
    const std::wstring folder = program.substr(0, program.find_last_of(L'\\'));
    log.write("==== " + path + " --gtest_list_tests\r\n");
    kit::ProgramRun result;
    result.listingStart =
        run({program, L"--gtest_list_tests", folder}, limitSeconds, log, test.what);
    const kit::Start& listing = result.listingStart;
    result.listed =
        listing.started && !listing.timedOut && !listing.exception && listing.status == 0;
    result.listing = listing.output;
    if (result.listed) {
      log.write("==== " + path + "\r\n");
      const kit::Start ran =
          run({program, L"--gtest_color=no", folder}, limitSeconds, log, test.what);
      result.started = ran.started;
      result.timedOut = ran.timedOut;
      result.exception = ran.exception;
      result.status = ran.status;
      result.output = ran.output;
      result.limitSeconds = limitSeconds;
      if (ran.timedOut) {
        log.write("\r\n==== stopped at the time limit of " + std::to_string(limitSeconds) +
                  " s, with every process it started\r\n");
      }
    }
    const kit::ProgramResults results = kit::judge(result);
    for (const std::string& marker : kit::logMarkers(path, results)) {
      log.write("\r\n" + marker + "\r\n");
    }
    totals.add(results);
    say(kit::progressLine(++n, PROGRAM_COUNT, test.what, results));
  }
  say(totals.failed == 0 ? "Every test passed."
                         : "Some tests failed; search the log for [  FAILED  ] to see which.");
  say(kit::lastLine(totals));
  return totals.failed == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const int status = runKit(argc, argv);
  // Whichever way it ended, early refusals included, a double-clicked window stays to be read.
  waitForEnterWhenDoubleClicked();
  return status;
}
