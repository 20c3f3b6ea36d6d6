// The real quorrel-cli.exe, run as a script would run it, beside the device simulator: each case
// is a bench of simulated devices, the arguments, and everything that came out (standard output,
// standard error, the exit status) and reached the driver (the simulator's call log).
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "tests/cli_cases/cli_cases.h"
#include "tests/e2e/call_log.h"
#include "tests/e2e/console_events.h"
#include "tests/e2e/running_quorrel.h"
#include "tests/e2e/wrong_library.h"
#include "tests/support/short_calls.h"
#include "tests/support/utf8_path_win32.h"

namespace {

using Strings = std::vector<std::string>;

const char* const READ_FAILED =
    "quorrel-cli: Failed to read data from CBUS pins. The driver answered status 4 (I/O error); "
    "unplug the board and plug it back in\r\n";
const char* const DRIVER_MISSING =
    "quorrel-cli: The driver library FTD2XX.dll could not be loaded. Install the device driver "
    "and run quorrel-cli again.\r\n";

// One argument as the C runtime splits a command line: quoted, with quotes and the backslashes
// before them escaped.
std::string quoteArgument(const std::string& word) {
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (char c : word) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(2 * backslashes, '\\');
  return quoted + "\"";
}

// A log line in short (short_calls.h).
std::string inShort(const std::string& line) {
  const bool failed = field(line, "status") != "0";
  const auto number = [&](const char* key) {
    return static_cast<std::uint32_t>(std::stoul(field(line, key), nullptr, 0));
  };
  if (startsWith(line, "open location=")) {
    return short_calls::outcome(short_calls::open(OPEN_BY_LOCATION, "", number("location")),
                                failed);
  }
  if (startsWith(line, "open ")) {
    const std::size_t start = line.find('"') + 1;
    const std::string text = line.substr(start, line.find("\" flags=") - start);
    return short_calls::outcome(short_calls::open(number("flags"), text, 0), failed);
  }
  if (startsWith(line, "set-bit-mode ")) {
    return short_calls::outcome(short_calls::set(number("mask"), number("mode")), failed);
  }
  if (startsWith(line, "get-bit-mode ")) return short_calls::outcome(short_calls::get(), failed);
  return short_calls::outcome(line.substr(0, line.find(' ')), failed);
}

// What one run of the program gave.
struct Outcome {
  std::string output;
  std::string errors;
  DWORD status = 0;
  Strings calls;
};

struct Case {
  const char* name;
  Strings bench;  // scenario lines
  Strings words;
  std::string output;
  std::string errors;
  DWORD status;
  Strings calls;      // in short
  Strings input{};    // standard input's lines, for a session
  bool json = false;  // the output compared as JSON values
};

Strings concat(std::initializer_list<Strings> parts) {
  Strings all;
  for (const Strings& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Lines as a Windows console program ends them.
std::string withCrLf(const std::string& text) {
  std::string crlf;
  for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return crlf;
}

// What a command that names a device does first: list the attached devices.
Strings listed() {
  return {"build-list", "copy-list"};
}

// The start times of the calls whose log lines start so, in microseconds.
std::vector<long long> startTimes(const Strings& lines, const std::string& operation) {
  std::vector<long long> times;
  for (const std::string& line : lines) {
    if (startsWith(line, operation)) times.push_back(std::stoll(field(line, "t")));
  }
  return times;
}

// The indexes of the calls whose log lines start so.
std::vector<std::size_t> indexesOf(const std::vector<TimedCall>& calls,
                                   const std::string& operation) {
  std::vector<std::size_t> found;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    if (startsWith(calls[i].line, operation)) found.push_back(i);
  }
  return found;
}

// quorrel-cli session with its standard input and output on pipes, driven a line at a time as a
// test framework drives it.
class SessionThroughPipes {
 public:
  // `inItsOwnConsole`: started as from a desktop shortcut, in a console window of its own
  // (minimized, not made the active window).
  explicit SessionThroughPipes(const Strings& words, bool inItsOwnConsole = false) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE childInput = nullptr;
    HANDLE childOutput = nullptr;
    if (!CreatePipe(&childInput, &m_toChild, &inherit, 0) ||
        !CreatePipe(&m_fromChild, &childOutput, &inherit, 0)) {
      return;
    }
    SetHandleInformation(m_toChild, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(m_fromChild, HANDLE_FLAG_INHERIT, 0);
    const std::string& program = m_program;
    std::wstring commandLine = widePath(quoteArgument(program));
    for (const std::string& word : words) commandLine += widePath(" " + quoteArgument(word));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES | (inItsOwnConsole ? STARTF_USESHOWWINDOW : 0);
    startup.wShowWindow = SW_SHOWMINNOACTIVE;
    startup.hStdInput = childInput;
    startup.hStdOutput = childOutput;
    startup.hStdError = childOutput;
    m_started = CreateProcessW(widePath(program).c_str(), commandLine.data(), nullptr, nullptr,
                               TRUE, inItsOwnConsole ? CREATE_NEW_CONSOLE : 0, nullptr, nullptr,
                               &startup, &m_process);
    CloseHandle(childInput);
    CloseHandle(childOutput);
  }
  ~SessionThroughPipes() {
    if (m_toChild) CloseHandle(m_toChild);
    if (m_started && WaitForSingleObject(m_process.hProcess, 10000) != WAIT_OBJECT_0) {
      TerminateProcess(m_process.hProcess, 99);
    }
    if (m_fromChild) CloseHandle(m_fromChild);
    if (m_started) {
      CloseHandle(m_process.hThread);
      CloseHandle(m_process.hProcess);
    }
  }
  SessionThroughPipes(const SessionThroughPipes&) = delete;
  SessionThroughPipes& operator=(const SessionThroughPipes&) = delete;

  bool started() const { return m_started; }
  DWORD processId() const { return m_process.dwProcessId; }
  void send(const std::string& line) {
    const std::string bytes = line + "\n";
    DWORD written = 0;
    WriteFile(m_toChild, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  }
  // The next line the program wrote, without its line ending; "(none)" when none came in 10 s
  // (the first, at its start, may take longer), which is what a program that waits for more
  // input before it replies gives.
  std::string reply() {
    std::string line;
    const DWORD deadline =
        GetTickCount() + (m_replies++ == 0 ? startAllowanceMs(m_program, 10000) : 10000);
    for (;;) {
      DWORD available = 0;
      if (!PeekNamedPipe(m_fromChild, nullptr, 0, nullptr, &available, nullptr)) return line;
      if (available == 0) {
        if (GetTickCount() > deadline) return "(none)";
        Sleep(1);
        continue;
      }
      char c = 0;
      DWORD read = 0;
      if (!ReadFile(m_fromChild, &c, 1, &read, nullptr) || read == 0) return line;
      if (c == '\n') return line;
      if (c != '\r') line += c;
    }
  }
  void closeInput() {
    CloseHandle(m_toChild);
    m_toChild = nullptr;
  }
  // As a test framework that dies: its ends of both pipes close.
  void closeBoth() {
    closeInput();
    CloseHandle(m_fromChild);
    m_fromChild = nullptr;
  }
  // Whether the program ended within `ms` milliseconds.
  bool endsWithin(DWORD ms) const {
    return WaitForSingleObject(m_process.hProcess, ms) == WAIT_OBJECT_0;
  }
  // Ended as a crash or Task Manager ends it, with no chance to close anything; true once it has.
  bool kill() const {
    return TerminateProcess(m_process.hProcess, 98) &&
           WaitForSingleObject(m_process.hProcess, 10000) == WAIT_OBJECT_0;
  }
  DWORD exitStatus() const {
    DWORD status = 99;
    if (WaitForSingleObject(m_process.hProcess, 10000) == WAIT_OBJECT_0) {
      GetExitCodeProcess(m_process.hProcess, &status);
    }
    return status;
  }

 private:
  std::string m_program = ownFolder() + "\\app\\quorrel-cli.exe";
  HANDLE m_toChild = nullptr;
  HANDLE m_fromChild = nullptr;
  PROCESS_INFORMATION m_process{};
  bool m_started = false;
  int m_replies = 0;
};

class QuorrelCliRun : public testing::Test {
 protected:
  void SetUp() override {
    // Every case runs the program beside the simulator; without it each would fail for that.
    const std::string simulator = ownFolder() + "\\app\\FTD2XX.dll";
    ASSERT_TRUE(fileExists(simulator))
        << "the simulator " << simulator << " is missing: the kit is incomplete";
    // A parameterized test's name holds a '/'.
    std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '-');
    const std::string base =
        temporaryFolder() + "quorrel-cli-e2e-" + std::to_string(GetCurrentProcessId()) + "-" + name;
    m_scenario = base + "-scenario.txt";
    m_log = base + "-calls.log";
    m_output = base + "-stdout.txt";
    m_errors = base + "-stderr.txt";
    m_steps = base + "-steps.txt";
  }
  void TearDown() override {
    for (const std::string& file :
         {m_scenario, m_scenario + ".bench", m_log, m_output, m_errors, m_steps})
      deleteFile(file);
  }

  // Another program on the bench as the last one left it: the scenario is not written anew.
  Outcome runOnTheSameBench(const Strings& words) {
    m_keepBench = true;
    Outcome outcome = run({}, words);
    m_keepBench = false;
    return outcome;
  }

  // Standard output goes to a file of the test's own, or to `outputPath` when given.
  // Standard input is the test's own, or the file `inputPath` when given.
  Outcome run(const Strings& bench, const Strings& words,
              const std::string& program = ownFolder() + "\\app\\quorrel-cli.exe",
              const std::string& outputPath = "", const std::string& inputPath = "") {
    if (!m_keepBench) freshScenario(bench);
    useTheBench();

    // The program's path as Windows holds it; the words in the code page the test gives them.
    std::string words8;
    for (const std::string& word : words) words8 += " " + quoteArgument(word);
    std::wstring wideLine = widePath(quoteArgument(program)) + wide(words8, m_wordsCodePage);
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE output = CreateFileW(widePath(outputPath.empty() ? m_output : outputPath).c_str(),
                                GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                outputPath.empty() ? CREATE_ALWAYS : OPEN_EXISTING, 0, nullptr);
    HANDLE errors = CreateFileW(widePath(m_errors).c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                &inherit, CREATE_ALWAYS, 0, nullptr);
    HANDLE input = inputPath.empty()
                       ? nullptr
                       : CreateFileW(widePath(inputPath).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                     &inherit, OPEN_EXISTING, 0, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input ? input : GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = output;
    startup.hStdError = errors;
    PROCESS_INFORMATION process{};
    Outcome outcome;
    const bool started = CreateProcessW(widePath(program).c_str(), wideLine.data(), nullptr,
                                        nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
    CloseHandle(output);
    CloseHandle(errors);
    if (input) CloseHandle(input);
    EXPECT_TRUE(started) << "could not start " << program;
    if (!started) return outcome;
    const DWORD limit = startAllowanceMs(program, 30000);
    const bool ended = WaitForSingleObject(process.hProcess, limit) == WAIT_OBJECT_0;
    EXPECT_TRUE(ended) << "still running after " << limit / 1000 << " s";
    if (!ended) TerminateProcess(process.hProcess, 99);
    GetExitCodeProcess(process.hProcess, &outcome.status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    outcome.output = outputPath.empty() ? readFile(m_output) : "";
    outcome.errors = readFile(m_errors);
    outcome.calls = stampedLogLines(readFile(m_log));
    return outcome;
  }

  static std::wstring wide(const std::string& text, unsigned codePage) {
    std::wstring converted(text.size() + 1, L'\0');
    const int length = MultiByteToWideChar(codePage, 0, text.c_str(), -1, converted.data(),
                                           static_cast<int>(converted.size()));
    converted.resize(length > 0 ? static_cast<std::size_t>(length - 1) : 0);
    return converted;
  }

  // The code page the words are written in: the ANSI one, as a program that starts quorrel-cli
  // with 8-bit words gives them, or UTF-8 for a test of characters the ANSI one lacks.
  unsigned m_wordsCodePage = CP_ACP;

  void expectOutcome(const Case& c) {
    SCOPED_TRACE(c.name);
    const Outcome outcome =
        c.input.empty()
            ? run(c.bench, c.words)
            : run(c.bench, c.words, ownFolder() + "\\app\\quorrel-cli.exe", "", stepsFile(c.input));
    if (c.json) {
      EXPECT_EQ(jsonLinesDiffer(c.output, outcome.output), "");
    } else {
      EXPECT_EQ(outcome.output, c.output);
    }
    EXPECT_EQ(outcome.errors, c.errors);
    EXPECT_EQ(outcome.status, c.status);
    Strings calls;
    for (const std::string& line : outcome.calls) calls.push_back(inShort(line));
    EXPECT_EQ(calls, c.calls) << "the driver got:" << join(outcome.calls);
    EXPECT_EQ(handleFaults(outcome.calls), Strings{}) << "the driver got:" << join(outcome.calls);
  }

  // A file of the test's own with these lines, for standard input.
  std::string stepsFile(const Strings& lines) {
    {
      std::ofstream steps(streamPath(m_steps), std::ios::binary);
      for (const std::string& line : lines) steps << line << "\r\n";
    }
    return m_steps;
  }
  bool m_keepBench = false;

  void writeScenario(const Strings& bench) {
    freshScenario(bench);
    useTheBench();
  }
  // The scenario of a new bench: every pin an input, nothing open, whatever the last case left.
  void freshScenario(const Strings& bench) {
    m_benchName = "case-" + std::to_string(++m_benches);
    rewriteScenario(bench);
  }
  // A fresh log, and the programs started from now on pointed at the scenario and the log.
  void useTheBench() {
    deleteFile(m_log);
    setEnvironmentText("QUORREL_SIM_SCENARIO", m_scenario);
    setEnvironmentText("QUORREL_SIM_LOG", m_log);
  }
  // The bench's file changed under a running program, the log kept: a board that stays as it
  // was keeps its state.
  void rewriteScenario(const Strings& bench) {
    std::ofstream scenario(streamPath(m_scenario), std::ios::binary | std::ios::trunc);
    scenario << "bench " << m_benchName << "\n";
    for (const std::string& line : bench) scenario << line << "\n";
  }
  // The simulator's log as it stands, each line with its time.
  Strings logLines() const { return stampedLogLines(readFile(m_log)); }
  Strings callsInShort() const {
    Strings calls;
    for (const std::string& line : stampedLogLines(readFile(m_log))) calls.push_back(inShort(line));
    return calls;
  }

 private:
  std::string m_scenario, m_log, m_output, m_errors, m_steps;
  std::string m_benchName;
  int m_benches = 0;
};

TEST_F(QuorrelCliRun, TimedWritesAreNeverShorterThanAsked) {
  const struct {
    const char* name;
    Strings words;
    Strings masks;
    std::vector<long long> waits;  // microseconds
  } cases[] = {
      {"a 100 ms low pulse",
       {"set", "--serial", "R1", "CBUS0=low", "100ms", "CBUS0=high"},
       {"set 0x10", "set 0x11"},
       {100000}},
      {"boot pin held, reset pulsed, both released",
       {"set", "--serial", "R1", "CBUS0=low", "CBUS1=low", "20ms", "CBUS0=low", "CBUS1=high", "5MS",
        "CBUS0=in", "CBUS1=in"},
       {"set 0x30", "set 0x32", "set 0x00"},
       {20000, 5000}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = run({"device 6 \"Rig\" serial=R1"}, c.words);
    EXPECT_EQ(outcome.status, 0u) << outcome.errors;
    Strings calls;
    for (const std::string& line : outcome.calls) calls.push_back(inShort(line));
    EXPECT_EQ(calls, concat({listed(), {"open serial R1"}, c.masks, {"close"}}))
        << "one open, one write per group, one close";
    // Each write starts its wait after the one before had returned, at the latest its end.
    const std::vector<TimedCall> timed = timedCalls(outcome.calls);
    const std::vector<std::size_t> writes = indexesOf(timed, "set-bit-mode");
    ASSERT_EQ(writes.size(), c.waits.size() + 1);
    for (std::size_t i = 0; i < c.waits.size(); ++i) {
      EXPECT_GE(timed[writes[i + 1]].start - timed[writes[i]].end, c.waits[i]) << "wait " << i + 1;
    }
  }
}

TEST_F(QuorrelCliRun, WaitEndsWhenTheLevelsComeOrAtItsTimeout) {
  const Strings readyLater{"device 6 \"DUT\" inputs=0x0 inputs-after=150ms:0x4"};

  const Outcome ready = run(readyLater, {"wait", "DUT", "CBUS2=high", "--timeout", "5s"});
  EXPECT_EQ(ready.status, 0u) << ready.errors;
  EXPECT_EQ(ready.output, "CBUS0=low CBUS1=low CBUS2=high CBUS3=low\r\n");
  EXPECT_EQ(ready.errors, "");
  const std::vector<long long> opened = startTimes(ready.calls, "open");
  const std::vector<long long> reads = startTimes(ready.calls, "get-bit-mode");
  ASSERT_EQ(opened.size(), 1u) << "one open for the whole wait";
  EXPECT_GE(reads.size(), 2u) << "the first read is too early for the ready line";
  EXPECT_TRUE(startTimes(ready.calls, "set-bit-mode").empty()) << "wait never writes";
  EXPECT_EQ(handleFaults(ready.calls), Strings{}) << join(ready.calls);

  // Never ready: a busy PC may take longer than the schedule's 150 ms to reach the timeout.
  const Outcome late =
      run({"device 6 \"DUT\" inputs=0x0"},
          {"wait", "DUT", "CBUS2=high", "cbus0=high", "--timeout", "100ms", "--every", "20ms"});
  EXPECT_EQ(late.status, 4u);
  EXPECT_EQ(late.output, "CBUS0=low CBUS1=low CBUS2=low CBUS3=low\r\n");
  EXPECT_EQ(late.errors,
            "quorrel-cli: timed out after 100ms waiting for CBUS0=high CBUS2=high\r\n");
  // The timeout counts from the end of the first read; the last read is made at it.
  const std::vector<TimedCall> timed = timedCalls(late.calls);
  const std::vector<std::size_t> tries = indexesOf(timed, "get-bit-mode");
  ASSERT_GE(tries.size(), 2u);
  EXPECT_GE(timed[tries.back()].start - timed[tries.front()].end, 100000)
      << "gave up before its timeout";
  EXPECT_EQ(handleFaults(late.calls), Strings{}) << join(late.calls);

  expectOutcome({"a failed read",
                 {"device 6 \"DUT\" fail-get"},
                 {"wait", "DUT", "CBUS2=high"},
                 "",
                 READ_FAILED,
                 1,
                 concat({listed(), {"open DUT", "get failed", "close"}})});
}

TEST_F(QuorrelCliRun, TheSharedCasesHoldForTheRealProgram) {
  for (const CliCase& c : sharedCliCases()) {
    expectOutcome({c.name, c.bench, c.words, withCrLf(c.output), withCrLf(c.errors),
                   static_cast<DWORD>(c.status), c.calls, c.input, asksForJson(c)});
  }
  expectOutcome({"version", {}, {"--version"}, "quorrel-cli 1.0\r\n", "", 0, {}});
}

// A description beyond ASCII crosses the command line, as every argument does, through the ANSI
// code page: only in 1252 (Western Europe) is the byte for "é" a whole character.
TEST_F(QuorrelCliRun, ADescriptionBeyondAsciiReachesTheDriverByteForByte) {
  if (GetACP() != 1252) {
    GTEST_SKIP() << "this PC's ANSI code page is " << GetACP()
                 << ", not 1252, in which the description of this case (Caf\xE9 board) is spelt";
  }
  expectOutcome({"a description beyond ASCII",
                 {"device 6 \"Caf\xC3\xA9 board\""},
                 {"set", "Caf\xE9 board", "CBUS0=low"},
                 "",
                 "",
                 0,
                 concat({listed(), {"open Caf\xE9 board", "set 0x10", "close"}})});
}

// The scenario is UTF-8, put into the ANSI code page as a driver's text is: a line with what the
// code page lacks, or with bytes that are no UTF-8, is refused in the log with its reason and
// attaches nothing, never a look-alike.
TEST_F(QuorrelCliRun, AScenarioLineTheCodePageCannotHoldIsRefusedWithItsReason) {
  if (GetACP() != 1252) {
    GTEST_SKIP() << "this PC's ANSI code page is " << GetACP() << ", not 1252, which lacks Omega";
  }
  const struct {
    std::string line;
    std::string fault;
  } cases[] = {
      {"device 6 \"\xCE\xA9 rig\"",
       "line 2: \"\xCE\xA9 rig\": <U+03A9> rig has what the ANSI code page (1252) lacks, shown "
       "as <U+...>, which no driver's text holds; write its bytes as \\xNN"},
      {"device 6 \"Caf\xE9\"",
       "line 2: \"Caf\xE9\": not UTF-8, which a scenario is read as; write a byte as \\xNN"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const Outcome outcome = run({c.line}, {"list"});
    EXPECT_EQ(outcome.status, 1u);
    EXPECT_EQ(outcome.errors.rfind("quorrel-cli: No FT232R or FT245R devices found.", 0), 0u)
        << outcome.errors;
    const Strings lines = logLines();
    const bool refused = std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
      return line.find(": " + c.fault + " t=") != std::string::npos;
    });
    EXPECT_TRUE(refused) << testing::PrintToString(lines);
  }
}

// Through the real command line in UTF-16: characters that code page 1252 would turn into
// look-alikes (Ω into O, ∞ into 8, a full-width quote into a real one that ends the word, a
// full-width letter into its ASCII one) name no device, load nothing and open nothing.
TEST_F(QuorrelCliRun, ACharacterTheCodePageLacksIsNeverALookAlike) {
  m_wordsCodePage = CP_UTF8;
  const Strings rig{"device 6 \"Omega rig\" serial=S8", "device 6 \"B\" serial=A1"};
  const std::string refused =
      "\" holds a character that the driver cannot be given (it is not in this PC's ANSI code "
      "page)\r\nquorrel-cli: see quorrel-cli --help\r\n";
  const struct {
    Strings words;
    std::string errors;
  } cases[] = {
      {{"read", "\xCE\xA9mega rig"}, "quorrel-cli: the description \"<U+03A9>mega rig" + refused},
      {{"read", "--serial", "S\xE2\x88\x9E"},
       "quorrel-cli: the serial number \"S<U+221E>" + refused},
      {{"set", "\xEF\xBC\x82 --serial A1 \xEF\xBC\x82", "CBUS0=low"},
       "quorrel-cli: the description \"<U+FF02> --serial A1 <U+FF02>" + refused},
      {{"read", "\xEF\xBC\xA2"}, "quorrel-cli: the description \"<U+FF22>" + refused},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.errors);
    const Outcome outcome = run(rig, c.words);
    EXPECT_EQ(outcome.status, 2u);
    EXPECT_EQ(outcome.errors, c.errors);
    EXPECT_EQ(outcome.output, "");
    EXPECT_EQ(outcome.calls, Strings{}) << "the library is not even loaded";
  }
  const Outcome exact = run(rig, {"read", "Omega rig"});
  EXPECT_EQ(exact.status, 0u) << exact.errors;
}

TEST_F(QuorrelCliRun, AResultWrittenToAFullDeviceIsAFailureAndTheDeviceIsStillClosed) {
  const std::string full = R"(Z:\dev\full)";
  HANDLE probe = CreateFileA(full.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             nullptr, OPEN_EXISTING, 0, nullptr);
  if (probe != INVALID_HANDLE_VALUE) CloseHandle(probe);
  if (probe == INVALID_HANDLE_VALUE) {
    GTEST_SKIP() << "no full device here: it is Wine's view of /dev/full";
  }
  const Outcome outcome =
      run({"device 6 \"B\""}, {"read", "B"}, ownFolder() + "\\app\\quorrel-cli.exe", full);
  EXPECT_EQ(outcome.status, 1u);
  EXPECT_EQ(outcome.errors, "quorrel-cli: could not write to standard output\r\n");
  Strings calls;
  for (const std::string& line : outcome.calls) calls.push_back(inShort(line));
  EXPECT_EQ(calls, concat({listed(), {"open B", "get", "close"}}));
}

TEST_F(QuorrelCliRun, ALibraryWithoutTheEepromReadRefusesOnlyTheEepromCheck) {
  const WrongLibraryFolder folder(ownFolder() + "\\..\\quorrel-cli.exe",
                                  WrongLibraryFolder::Kind::NO_EEPROM_READ);
  ASSERT_TRUE(folder.ready());
  const Outcome check = run({"device 6 \"B\""}, {"check", "B"}, folder.program());
  EXPECT_EQ(check.status, 1u);
  EXPECT_EQ(check.output, "");
  EXPECT_EQ(check.errors,
            "quorrel-cli: this FTD2XX.dll cannot read the EEPROM; use check --drive-pins\r\n");
  EXPECT_EQ(check.calls, Strings{}) << "nothing listed, nothing opened";

  const Outcome read = run({"device 6 \"B\" inputs=0x5"}, {"read", "B"}, folder.program());
  EXPECT_EQ(read.status, 0u) << read.errors;
  EXPECT_EQ(read.output, "CBUS0=high CBUS1=low CBUS2=high CBUS3=low\r\n");
}

TEST_F(QuorrelCliRun, WithoutTheDriverLibraryEndsWithStatusThree) {
  if (driverLibraryInstalled()) GTEST_SKIP() << DRIVER_INSTALLED;
  const Outcome missing =
      run({"device 6 \"B\""}, {"read", "B"}, ownFolder() + "\\..\\quorrel-cli.exe");
  EXPECT_EQ(missing.status, 3u);
  EXPECT_EQ(missing.output, "");
  EXPECT_EQ(missing.errors, DRIVER_MISSING);
  EXPECT_EQ(missing.calls, Strings{});
}

TEST_F(QuorrelCliRun, AWrongLibraryBesideItIsNamedWithStatusThreeAndNeverCalled) {
  for (const WrongLibraryCase& c : wrongLibraryCases()) {
    SCOPED_TRACE(c.name);
    const WrongLibraryFolder folder(ownFolder() + "\\..\\quorrel-cli.exe", c.kind);
    ASSERT_TRUE(folder.ready());
    const Outcome outcome = run({"device 6 \"B\""}, {"read", "B"}, folder.program());
    EXPECT_EQ(outcome.status, 3u);
    EXPECT_EQ(outcome.output, "");
    EXPECT_EQ(outcome.errors, "quorrel-cli: " + c.notice + "\r\n");
    EXPECT_EQ(outcome.calls, Strings{}) << "the driver was called";
  }
}

// Far more than the 64 KiB the reader runs ahead, and more than 64 Ki lines: the first command
// is slow, so the reader gets a full 64 KiB ahead and waits for room; it must be woken each time
// the session takes a line, and its count of bytes held must go back down. Most lines are blank
// (no reply), so that the test is quick; every thousandth asks for one. A reader never woken
// again fails the run at its time limit.
TEST_F(QuorrelCliRun, ASessionAnswersEveryLineOfAStepsFileOfAnyLength) {
  const std::size_t lines = 70000;
  Strings steps(lines, "");
  steps[0] = "sleep 1s";
  for (std::size_t i = 999; i < lines; i += 1000) steps[i] = "version";
  const Outcome outcome = run({"device 6 \"B\" inputs=0x5"}, {"session", "B", "--release"},
                              ownFolder() + "\\app\\quorrel-cli.exe", "", stepsFile(steps));
  EXPECT_EQ(outcome.status, 0u) << outcome.errors;
  std::string expected = "ready\t-\t0x0000\tfree\tB\tFT232R/FT245R\r\nok\r\n";
  for (std::size_t i = 0; i < lines / 1000; ++i) expected += "ok quorrel-cli 1.0\r\n";
  EXPECT_EQ(outcome.output.size(), expected.size());
  EXPECT_TRUE(outcome.output == expected) << "not every line was answered, in order";
  Strings calls;
  for (const std::string& line : outcome.calls) calls.push_back(inShort(line));
  EXPECT_EQ(calls, concat({listed(), {"open B", "set 0x00", "close"}}));
}

TEST_F(QuorrelCliRun, ASessionTakesAStepsFileOnStandardInput) {
  // The user guide's reset-steps.txt and the session line of its reset.cmd, as typed there: when
  // READY comes, every step runs; when it does not, the session stops at the timeout and
  // --release still lets BOOT go.
  const Strings steps{
      "# hold BOOT (CBUS1) low and pulse RESET (CBUS0) low for 100 ms",
      "set CBUS1=low CBUS0=low 100ms CBUS0=high",
      "# wait up to 5 s for READY (CBUS2)",
      "wait CBUS2=high --timeout 5s",
      "# release BOOT and RESET",
      "set CBUS1=in CBUS0=in",
  };
  const struct {
    const char* name;
    const char* rig;
    DWORD status;
    const char* lastReplies;
    Strings writes;
  } cases[] = {
      {"READY comes",
       "inputs=0x0 inputs-after=150ms:0x4",
       0,
       "ok CBUS0=high CBUS1=low CBUS2=high CBUS3=low\r\nok\r\n",
       {"set 0x30", "set 0x31", "set 0x00", "set 0x00"}},
      {"READY never comes",
       "inputs=0x0",
       4,
       "timeout: timed out after 5s waiting for CBUS2=high; last read CBUS0=high CBUS1=low "
       "CBUS2=low CBUS3=low\r\n",
       {"set 0x30", "set 0x31", "set 0x00"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome =
        run({"device 6 \"Rig\" serial=A10K1234 location=0x0213 " + std::string(c.rig)},
            {"session", "--serial", "A10K1234", "--stop-on-error", "--release"},
            ownFolder() + "\\app\\quorrel-cli.exe", "", stepsFile(steps));
    EXPECT_EQ(outcome.status, c.status) << outcome.errors;
    EXPECT_EQ(outcome.output, "ready\tA10K1234\t0x0213\tfree\tRig\tFT232R/FT245R\r\nok\r\n" +
                                  std::string(c.lastReplies));
    EXPECT_EQ(outcome.errors, "");
    Strings calls;
    for (const std::string& line : outcome.calls) {
      if (!startsWith(line, "get-bit-mode")) calls.push_back(inShort(line));
    }
    EXPECT_EQ(calls, concat({listed(), {"open location 0x00000213"}, c.writes, {"close"}}))
        << "one open for the whole session, and every pin an input before its close";
    const std::vector<TimedCall> timed = timedCalls(outcome.calls);
    const std::vector<std::size_t> writes = indexesOf(timed, "set-bit-mode");
    ASSERT_GE(writes.size(), 2u);
    EXPECT_GE(timed[writes[1]].start - timed[writes[0]].end, 100000)
        << "the RESET pulse was shorter than asked";
  }
}

TEST_F(QuorrelCliRun, ASessionRepliesToEachLineBeforeItReadsTheNext) {
  writeScenario({"device 6 \"B\" serial=S1 location=0x0301 inputs=0x5"});
  SessionThroughPipes session({"session", "B"});
  ASSERT_TRUE(session.started());
  EXPECT_EQ(session.reply(), "ready\tS1\t0x0301\tfree\tB\tFT232R/FT245R");
  const struct {
    const char* line;
    const char* reply;
  } exchanges[] = {
      {"read", "ok CBUS0=high CBUS1=low CBUS2=high CBUS3=low"},
      {"set CBUS1=high", "ok"},
      {"read", "ok CBUS0=high CBUS1=high CBUS2=high CBUS3=low"},
      {"set CBUS0=low", "ok"},
      {"read", "ok CBUS0=low CBUS1=high CBUS2=high CBUS3=low"},
      {"frobnicate", "error: unknown command 'frobnicate'"},
      {"quit", "ok"},
  };
  for (const auto& exchange : exchanges) {
    session.send(exchange.line);
    EXPECT_EQ(session.reply(), exchange.reply) << exchange.line;
  }
  EXPECT_EQ(session.exitStatus(), 2u) << "the first reply that was not ok";
  const Strings calls = callsInShort();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "open location 0x00000301"), 1);
  ASSERT_FALSE(calls.empty()) << "no call reached the driver";
  EXPECT_EQ(calls.back(), "close");
}

// The number after `key` in a line ("after=" in "... after=148ms"); -1 when there is none.
long long numberAfter(const std::string& line, const std::string& key) {
  const std::size_t at = line.find(key);
  return at == std::string::npos ? -1 : std::stoll(line.substr(at + key.size()));
}

// The levels of a read in the log, bits 0-3 of its state.
unsigned levelsOf(const std::string& getLine) {
  return static_cast<unsigned>(std::stoul(field(getLine, "state"), nullptr, 0)) & 0x0F;
}

// A wait in a session says when its levels came, from its first read and from the session's
// last write. The program stamps a read when it returns and a write just before it is made, so
// each time lies where the log's stamps of the calls around them allow, however busy the PC.
// CBUS2 comes 150 ms after the open.
TEST_F(QuorrelCliRun, AWaitsTimesAgreeWithTheSimulatorsLog) {
  writeScenario({"device 6 \"B\" inputs=0x0 inputs-after=150ms:0x4"});
  SessionThroughPipes session({"session", "B"});
  ASSERT_TRUE(session.started());
  EXPECT_EQ(session.reply(), "ready\t-\t0x0000\tfree\tB\tFT232R/FT245R");
  session.send("set CBUS0=low");
  EXPECT_EQ(session.reply(), "ok");
  session.send("wait CBUS2=high --every 5ms --time --timeout 10s");
  const std::string reply = session.reply();
  session.send("quit");
  EXPECT_EQ(session.reply(), "ok");
  EXPECT_EQ(reply.rfind("ok CBUS0=low CBUS1=low CBUS2=high CBUS3=low after=", 0), 0u) << reply;
  const std::vector<TimedCall> calls = timedCalls(logLines());
  const std::vector<std::size_t> writes = indexesOf(calls, "set-bit-mode");
  const std::vector<std::size_t> reads = indexesOf(calls, "get-bit-mode");
  ASSERT_EQ(writes.size(), 1u);
  ASSERT_GE(reads.size(), 2u);
  EXPECT_EQ(outsideBounds(numberAfter(reply, "after="), afterCall(calls, reads.front()),
                          afterCall(calls, reads.back())),
            "")
      << "after";
  EXPECT_EQ(outsideBounds(numberAfter(reply, "since-write="), beforeCall(calls, writes.front()),
                          afterCall(calls, reads.back())),
            "")
      << "since-write";
}

// The levels of a watch line ("t=12ms CBUS0=low ... CBUS3=high changed=CBUS3"), bits 0-3.
unsigned levelsOfLine(const std::string& line) {
  unsigned levels = 0;
  for (unsigned n = 0; n < 4; ++n) {
    if (line.find("CBUS" + std::to_string(n) + "=high") != std::string::npos) levels |= 1u << n;
  }
  return levels;
}

// watch at 1 ms: every change among the reads the log shows is printed once, in order, with a
// time its read's stamps allow. A busy PC may space the reads so that a change of the schedule
// falls between two of them; the reads, not the schedule, say what the watch saw. The last
// change stays, so --until ends whatever was missed, and --for bounds both runs.
TEST_F(QuorrelCliRun, WatchPrintsEveryChangeOnceInOrderWithTheTimeOfItsRead) {
  const Strings bench{
      "device 6 \"B\" inputs=0x0 inputs-after=100ms:0x4 inputs-after=120ms:0x0 "
      "inputs-after=140ms:0x8"};
  const struct {
    const char* name;
    Strings words;
  } cases[] = {
      {"--for", {"watch", "B", "--every", "1ms", "--for", "300ms"}},
      {"--until", {"watch", "B", "--every", "1ms", "--until", "CBUS3=high", "--for", "20s"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = run(bench, c.words);
    EXPECT_EQ(outcome.status, 0u) << outcome.errors;
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < outcome.output.size();) {
      const std::size_t end = outcome.output.find("\r\n", at);
      if (end == std::string::npos) break;
      lines.push_back(outcome.output.substr(at, end - at));
      at = end + 2;
    }
    // The reads that saw a change, in the log: the first, then each that differs from the one
    // before.
    const std::vector<TimedCall> calls = timedCalls(outcome.calls);
    std::vector<std::size_t> seen;
    for (std::size_t i : indexesOf(calls, "get-bit-mode")) {
      if (seen.empty() || levelsOf(calls[i].line) != levelsOf(calls[seen.back()].line)) {
        seen.push_back(i);
      }
    }
    ASSERT_EQ(lines.size(), seen.size()) << "a change printed twice, or one missed:\n"
                                         << outcome.output << join(outcome.calls);
    ASSERT_FALSE(seen.empty());
    for (std::size_t i = 0; i < lines.size(); ++i) {
      SCOPED_TRACE(lines[i]);
      EXPECT_EQ(levelsOfLine(lines[i]), levelsOf(calls[seen[i]].line));
      EXPECT_EQ(lines[i].find(" changed=") != std::string::npos, i > 0);
      EXPECT_EQ(outsideBounds(numberAfter(lines[i], "t="), afterCall(calls, seen.front()),
                              afterCall(calls, seen[i])),
                "");
    }
    if (std::string(c.name) == "--until") {
      EXPECT_EQ(levelsOfLine(lines.back()), 0x8u) << "ends at the levels it waited for";
    }
    EXPECT_TRUE(indexesOf(calls, "set-bit-mode").empty()) << "watch drives nothing";
    EXPECT_TRUE(startsWith(calls.back().line, "close"));
  }
}

TEST_F(QuorrelCliRun, AWatchWhoseReaderIsGoneEndsAtItsNextLineWithTheDeviceClosed) {
  writeScenario({"device 6 \"B\" inputs=0x0 inputs-after=500ms:0x4"});
  SessionThroughPipes watch({"watch", "B", "--every", "1ms"});
  ASSERT_TRUE(watch.started());
  EXPECT_EQ(watch.reply(), "t=0ms CBUS0=low CBUS1=low CBUS2=low CBUS3=low");
  watch.closeBoth();
  EXPECT_TRUE(watch.endsWithin(5000)) << "still running after the change it could not write";
  EXPECT_EQ(watch.exitStatus(), 1u);
  const Strings calls = callsInShort();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back(), "close");
}

// A session in a console window of its own, stopped from it as a user stops it: Ctrl+C,
// Ctrl+Break or closing the window. Whichever it is, the session makes every pin an input
// (--release), closes the board and ends as an interrupted program. An event that cannot be
// delivered here is named, and its case skipped, never passed.
struct ConsoleStop {
  const char* name;
  const char* testName;
  ConsoleEvent event;
};

void PrintTo(const ConsoleStop& stop, std::ostream* out) {
  *out << stop.name;
}

class QuorrelCliStoppedFromItsConsole : public QuorrelCliRun,
                                        public testing::WithParamInterface<ConsoleStop> {};

TEST_P(QuorrelCliStoppedFromItsConsole, ReleasesAndClosesTheBoardAndEndsAsInterrupted) {
  const ConsoleStop& stop = GetParam();
  if (stop.event == ConsoleEvent::CLOSE && underWine()) {
    GTEST_SKIP() << "the console closing cannot be delivered under Wine, which ends a console's "
                    "programs without the close event";
  }
  writeScenario({"device 6 \"B\" serial=S1"});
  SessionThroughPipes session({"session", "B", "--release"}, true);
  ASSERT_TRUE(session.started());
  ASSERT_EQ(session.reply(), "ready\tS1\t0x0000\tfree\tB\tFT232R/FT245R");
  session.send("set CBUS0=low");
  ASSERT_EQ(session.reply(), "ok");
  const std::string undelivered = deliverConsoleEvent(session.processId(), stop.event);
  if (!undelivered.empty()) {
    GTEST_SKIP() << stop.name << " cannot be delivered here: " << undelivered;
  }
  ASSERT_TRUE(session.endsWithin(10000)) << "still running 10 s after " << stop.name;
  EXPECT_EQ(session.exitStatus(), 0xC000013Au);
  EXPECT_EQ(callsInShort(),
            concat({listed(), {"open serial S1", "set 0x10", "set 0x00", "close"}}));
}

INSTANTIATE_TEST_SUITE_P(
    EachWay, QuorrelCliStoppedFromItsConsole,
    testing::Values(ConsoleStop{"Ctrl+C", "CtrlC", ConsoleEvent::CTRL_C},
                    ConsoleStop{"Ctrl+Break", "CtrlBreak", ConsoleEvent::CTRL_BREAK},
                    ConsoleStop{"the console closing", "ConsoleClosing", ConsoleEvent::CLOSE}),
    [](const testing::TestParamInfo<ConsoleStop>& info) { return info.param.testName; });

// The bench's file is looked at on every call: a board taken out of it while a session holds it
// fails the session's next call, as a board pulled out does.
TEST_F(QuorrelCliRun, ABoardRemovedFromTheBenchFailsTheCallsOnItsOpenHandle) {
  writeScenario({"device 6 \"B\" serial=S1 inputs=0x5"});
  SessionThroughPipes session({"session", "B"});
  ASSERT_TRUE(session.started());
  EXPECT_EQ(session.reply(), "ready\tS1\t0x0000\tfree\tB\tFT232R/FT245R");
  session.send("read");
  EXPECT_EQ(session.reply(), "ok CBUS0=high CBUS1=low CBUS2=high CBUS3=low");
  rewriteScenario({"device 6 \"Other\""});
  session.send("read");
  EXPECT_EQ(session.reply(),
            "error: Failed to read data from CBUS pins. The driver answered status 1 (invalid "
            "handle); unplug the board and plug it back in");
  session.send("quit");
  EXPECT_EQ(session.reply(), "ok");
  EXPECT_EQ(session.exitStatus(), 1u);
}

// Programs on one PC share the simulator's bench as they would one board: what one sets, the
// next reads; a board one holds is refused to another, and listed in use, until it is closed.
TEST_F(QuorrelCliRun, ProgramsOnOnePcShareTheBench) {
  const Outcome set =
      run({"device 6 \"B\" serial=S1 inputs=0x5"}, {"set", "B", "CBUS0=low", "CBUS3=high"});
  EXPECT_EQ(set.status, 0u) << set.errors;
  const Outcome read = runOnTheSameBench({"read", "B"});
  EXPECT_EQ(read.output, "CBUS0=low CBUS1=low CBUS2=high CBUS3=high\r\n") << read.errors;

  SessionThroughPipes session({"session", "B"});
  ASSERT_TRUE(session.started());
  EXPECT_EQ(session.reply(), "ready\tS1\t0x0000\tfree\tB\tFT232R/FT245R");
  const Outcome refused = runOnTheSameBench({"read", "B"});
  EXPECT_EQ(refused.status, 1u);
  EXPECT_EQ(refused.errors,
            "quorrel-cli: could not open the device with the description \"B\": it is in use by "
            "another program, and the driver answered status 3 (device not opened); close the "
            "program that has it open (a quorrel-cli session or watch, the window, a terminal on "
            "its port), then try again\r\n");
  EXPECT_EQ(runOnTheSameBench({"list", "--long"}).output,
            "S1\t0x0000\tin-use\tB\tFT232R/FT245R\r\n");
  session.send("quit");
  EXPECT_EQ(session.reply(), "ok");
  EXPECT_TRUE(session.endsWithin(5000));

  const Outcome free = runOnTheSameBench({"read", "B"});
  EXPECT_EQ(free.status, 0u) << free.errors;
  EXPECT_EQ(free.output, "CBUS0=low CBUS1=low CBUS2=high CBUS3=high\r\n")
      << "the pins as the first program left them";
}

// Identical boards share a description: X1 pulled out and Y1 plugged in under its name is never
// driven by the session that held X1, which takes X1 again once it is back.
TEST_F(QuorrelCliRun, ASessionNeverDrivesAnotherBoardThatTakesItsBoardsName) {
  writeScenario({"device 6 \"Bench\" serial=X1 location=0x0211 inputs=0x5"});
  SessionThroughPipes session({"session", "Bench", "--json", "--release"});
  ASSERT_TRUE(session.started());
  EXPECT_EQ(session.reply(),
            R"({"ready":{"description":"Bench","serial":"X1",)"
            R"("location":"0x0211","in_use":false,"type":6,)"
            R"("chip":"FT232R/FT245R","pins":["CBUS0","CBUS1","CBUS2","CBUS3"]}})");
  session.send("set CBUS0=low CBUS1=high");
  EXPECT_EQ(session.reply(), R"({"ok":true,"line":1})");
  const auto gone = [](int line) {
    return R"({"ok":false,"status":1,"error":"the board named \"Bench\" is now another one )"
           R"((serial Y1, not X1); the session's board is gone","line":)" +
           std::to_string(line) + "}";
  };
  const std::string levels =
      R"("levels":{"CBUS0":"low","CBUS1":"high","CBUS2":"high","CBUS3":"low"})";
  const struct {
    Strings bench;  // before the line, when not empty
    const char* line;
    std::string reply;
  } steps[] = {
      // Of another length, so that the simulator sees the file change whatever its clock.
      {{"device 6 \"Bench\" serial=Y1 location=530 inputs=0x5"},
       "read",
       R"({"ok":false,"status":1,"error":"Failed to read data from CBUS pins. The driver )"
       R"(answered status 1 (invalid handle); unplug the board and plug it back in","line":2})"},
      {{}, "read", gone(3)},
      {{}, "set CBUS2=low", gone(4)},
      {{"device 6 \"Bench\" serial=X1 location=0x0211 inputs=0x5"},
       "read",
       "quorrel-cli: the device was reopened; its pins were set again as before"},
      {{},
       "",
       R"({"ok":true,)" + levels +
           R"(,"reopened":true,"type":6,"serial":"X1","location":"0x0211","line":5})"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.line);
    if (!step.bench.empty()) rewriteScenario(step.bench);
    if (*step.line) session.send(step.line);
    EXPECT_EQ(session.reply(), step.reply);
  }
  session.send("quit");
  EXPECT_EQ(session.reply(), R"({"ok":true,"line":6})");
  EXPECT_EQ(session.exitStatus(), 1u);
  Strings opens;
  for (const std::string& call : callsInShort()) {
    if (startsWith(call, "open") || startsWith(call, "set")) opens.push_back(call);
  }
  EXPECT_EQ(opens, (Strings{"open location 0x00000211", "set 0x32", "open location 0x00000211",
                            "set 0x32", "set 0x00"}))
      << "nothing opened or written while Y1 had the name; X1 reopened by its port";
}

// The attacks on a session's board, against the simulator's log: its chip changed, a twin beside
// it after a replug, clones of its serial number told apart by port, a board that shares its
// serial number taking its name. Every open reaches the session's own board, and every write goes
// through such an open, or nothing is opened.
TEST_F(QuorrelCliRun, ASessionOpensAndWritesOnlyItsOwnBoardWhateverTheBenchBecomes) {
  struct Step {
    Strings bench;  // before the line, when not empty
    const char* line;
    const char* reply;  // a part of it
  };
  const Step chipChanged[] = {
      {{}, "set CBUS0=low CBUS2=high", R"({"ok":true,"line":1})"},
      {{"device 8 \"Bench\" serial=X1 location=0x10 inputs=0x5"}, "read", R"("ok":false)"},
      {{}, "read", "is now another one (FT232H, not FT232R/FT245R)"},
  };
  const Step twinBeside[] = {
      {{}, "set CBUS1=high", R"({"ok":true,"line":1})"},
      {{"device 6 \"Bench\" serial=Y1 location=0x11", "device 6 \"Bench\" serial=X1 location=0x12"},
       "read",
       R"("ok":false)"},
      {{}, "read", R"("reopened":true,"type":6,"serial":"X1","location":"0x0012")"},
  };
  const Step clonesByPort[] = {
      {{}, "set CBUS1=high", R"({"ok":true,"line":1})"},
      {{"device 6 \"Bench\" serial=A50285BI location=0x11"}, "read", R"("ok":false)"},
      {{"device 6 \"Bench\" serial=A50285BI location=0x11",
        "device 6 \"Bench\" serial=A50285BI location=0x10"},
       "read",
       R"("reopened":true,"type":6,"serial":"A50285BI","location":"0x0010")"},
  };
  const Step sharedSerial[] = {
      {{}, "read", R"("ok":true)"},
      {{"device 6 \"Bench\" serial=S location=0x11"}, "read", R"("ok":false)"},
      {{}, "read", "is now another one (location 0x0011, not 0x0010)"},
  };
  const struct {
    const char* name;
    Strings bench;
    Strings words;
    std::vector<Step> steps;
    Strings boards;  // the only boards an open may reach
  } cases[] = {
      {"its chip changed",
       {"device 6 \"Bench\" serial=X1 location=0x10 inputs=0x5"},
       {"session", "Bench", "--json", "--release"},
       {std::begin(chipChanged), std::end(chipChanged)},
       {"6/Bench/X1/16/0"}},
      {"replugged into another port beside a twin",
       {"device 6 \"Bench\" serial=X1 location=0x10"},
       {"session", "Bench", "--json"},
       {std::begin(twinBeside), std::end(twinBeside)},
       {"6/Bench/X1/16/0", "6/Bench/X1/18/0"}},
      {"clones of one serial number, named by port",
       {"device 6 \"Bench\" serial=A50285BI location=0x10",
        "device 6 \"Bench\" serial=A50285BI location=0x11"},
       {"session", "--location", "0x10", "--json"},
       {std::begin(clonesByPort), std::end(clonesByPort)},
       {"6/Bench/A50285BI/16/0"}},
      {"a board sharing its serial number takes its name",
       {"device 6 \"Bench\" serial=S location=0x10", "device 6 \"Rig\" serial=S location=0x11"},
       {"session", "Bench", "--json"},
       {std::begin(sharedSerial), std::end(sharedSerial)},
       {"6/Bench/S/16/0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeScenario(c.bench);
    SessionThroughPipes session(c.words);
    ASSERT_TRUE(session.started());
    EXPECT_NE(session.reply().find(R"({"ready":)"), std::string::npos);
    for (const auto& step : c.steps) {
      SCOPED_TRACE(step.line);
      // Each rewrite of another length, so that the simulator sees the file change whatever its
      // clock.
      if (!step.bench.empty()) rewriteScenario(concat({step.bench, {"# " + std::string(c.name)}}));
      session.send(step.line);
      std::string reply = session.reply();
      // A reopen's note comes first, on standard error, which is the same pipe here.
      if (startsWith(reply, "quorrel-cli: the device was reopened")) reply = session.reply();
      EXPECT_NE(reply.find(step.reply), std::string::npos) << reply;
    }
    session.send("quit");
    EXPECT_EQ(session.reply(), R"({"ok":true,"line":4})") << "the fourth line";
    EXPECT_EQ(session.exitStatus(), 1u);
    std::set<std::string> handles;  // of the opens that reached the session's own board
    for (const std::string& line : logLines()) {
      if (startsWith(line, "open ") && field(line, "status") == "0") {
        EXPECT_NE(std::find(c.boards.begin(), c.boards.end(), field(line, "board")), c.boards.end())
            << line;
        handles.insert(field(line, "handle"));
      }
      if (startsWith(line, "set-bit-mode ")) {
        EXPECT_EQ(handles.count(field(line, "handle")), 1u) << line;
      }
    }
    EXPECT_FALSE(handles.empty());
  }
}

// A program that dies holding a board (killed, crashed) leaves it free, as the real driver
// does when a process ends: the next program opens it and finds the pins as they were left.
TEST_F(QuorrelCliRun, ABoardWhoseHolderDiedIsFreeForTheNextProgram) {
  writeScenario({"device 6 \"Bench\" serial=X1 location=0x10"});
  SessionThroughPipes session({"session", "Bench"});
  ASSERT_TRUE(session.started());
  EXPECT_EQ(session.reply(), "ready\tX1\t0x0010\tfree\tBench\tFT232R/FT245R");
  session.send("set CBUS0=low");
  EXPECT_EQ(session.reply(), "ok");
  ASSERT_TRUE(session.kill()) << "the session did not end within 10 s of being killed";

  const Outcome listing = runOnTheSameBench({"list", "--long"});
  EXPECT_EQ(listing.output, "X1\t0x0010\tfree\tBench\tFT232R/FT245R\r\n");
  const Outcome next = runOnTheSameBench({"read", "Bench"});
  EXPECT_EQ(next.status, 0u) << next.errors;
  EXPECT_EQ(next.output, "CBUS0=low CBUS1=high CBUS2=high CBUS3=high\r\n");
}

// A board held by a session stays held when another is plugged in: the bench is not forgotten
// when its scenario is written anew.
TEST_F(QuorrelCliRun, ABoardHeldByASessionIsRefusedToAnotherProgramAfterAnotherBoardArrives) {
  writeScenario({"device 6 \"Bench\" serial=X1 location=0x10 inputs=0x0"});
  SessionThroughPipes session({"session", "Bench"});
  ASSERT_TRUE(session.started());
  EXPECT_EQ(session.reply(), "ready\tX1\t0x0010\tfree\tBench\tFT232R/FT245R");
  session.send("set CBUS0=low");
  EXPECT_EQ(session.reply(), "ok");
  rewriteScenario({"device 6 \"Bench\" serial=X1 location=0x10 inputs=0x0",
                   "device 6 \"Other\" serial=Z1 location=0x20"});

  const Outcome other = runOnTheSameBench({"set", "Bench", "CBUS0=high"});

  EXPECT_EQ(other.status, 1u) << "the board is the session's";
  EXPECT_NE(other.errors.find("it is in use by another program"), std::string::npos)
      << other.errors;
  session.send("read");
  EXPECT_EQ(session.reply(), "ok CBUS0=low CBUS1=low CBUS2=low CBUS3=low");
  session.send("quit");
  EXPECT_EQ(session.reply(), "ok");
  EXPECT_EQ(session.exitStatus(), 0u);
}

TEST_F(QuorrelCliRun, ASessionCarriesOnAfterTheBoardIsPulledOutAndPluggedBackIn) {
  // Out from 500 ms after the open to 1500 ms: the first write comes well before, the reads after
  // the first sleep well inside (a sleep is never shorter), the last read after it.
  writeScenario({"device 6 \"B\" serial=S1 inputs=0x3 unplugged-after=500ms:1000ms"});
  SessionThroughPipes session({"session", "--serial", "S1"});
  ASSERT_TRUE(session.started());
  EXPECT_EQ(session.reply(), "ready\tS1\t0x0000\tfree\tB\tFT232R/FT245R");
  const struct {
    const char* line;
    const char* reply;
  } exchanges[] = {
      {"set CBUS3=low", "ok"},
      {"sleep 600ms", "ok"},
      {"read",
       "error: Failed to read data from CBUS pins. The driver answered status 1 (invalid handle); "
       "unplug the board and plug it back in"},
      {"read",
       "error: no attached FT232R, FT245R, FT232H or X-series board has the serial number \"S1\"; "
       "see quorrel-cli "
       "list"},
      {"sleep 1000ms", "ok"},
      // Standard error shares the pipe here: the note comes first, then the reply.
      {"read", "quorrel-cli: the device was reopened; its pins were set again as before"},
  };
  for (const auto& exchange : exchanges) {
    session.send(exchange.line);
    EXPECT_EQ(session.reply(), exchange.reply) << exchange.line;
  }
  EXPECT_EQ(session.reply(), "ok CBUS0=high CBUS1=high CBUS2=low CBUS3=low") << "CBUS3 held low";
  session.closeInput();
  EXPECT_EQ(session.exitStatus(), 1u);
  const Strings calls = callsInShort();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "open serial S1"), 2)
      << "opened again once the board was back";
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "close"), 2)
      << "the pulled board's handle is closed too";
  ASSERT_FALSE(calls.empty()) << "no call reached the driver";
  EXPECT_EQ(calls.back(), "close");
}

// A program that drives a session and dies closes both its pipes; with --exit-on-eof the session
// sees the end of its input in the middle of a command and ends, closing the device; the
// generous bound only tells "ended" from "still running an hour later".
TEST_F(QuorrelCliRun, ASessionWithExitOnEofEndsWithItsCallerEvenInTheMiddleOfACommand) {
  const struct {
    const char* name;
    const char* command;  // under way when the caller dies
    Strings words;
    Strings lastCalls;
  } cases[] = {
      {"a wait with no timeout",
       "wait CBUS2=high",
       {"session", "B", "--exit-on-eof"},
       {"get", "close"}},
      {"an hour's sleep, with --release",
       "sleep 3600s",
       {"session", "B", "--exit-on-eof", "--release"},
       {"set 0x10", "set 0x00", "close"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeScenario({"device 6 \"B\" inputs=0x0"});
    SessionThroughPipes session(c.words);
    ASSERT_TRUE(session.started());
    EXPECT_EQ(session.reply(), "ready\t-\t0x0000\tfree\tB\tFT232R/FT245R");
    session.send("set CBUS0=low");
    EXPECT_EQ(session.reply(), "ok");
    session.send(c.command);
    Sleep(300);
    session.closeBoth();
    EXPECT_TRUE(session.endsWithin(5000)) << "still running after its caller died";
    EXPECT_EQ(session.exitStatus(), 1u) << "a command cut short, as by a lease";
    const Strings calls = callsInShort();
    ASSERT_GE(calls.size(), c.lastCalls.size());
    EXPECT_EQ(Strings(calls.end() - static_cast<std::ptrdiff_t>(c.lastCalls.size()), calls.end()),
              c.lastCalls);
  }
}

TEST_F(QuorrelCliRun, WithoutExitOnEofTheEndOfInputLetsTheCommandUnderWayFinish) {
  writeScenario({"device 6 \"B\" inputs=0x0"});
  SessionThroughPipes session({"session", "B"});
  ASSERT_TRUE(session.started());
  EXPECT_EQ(session.reply(), "ready\t-\t0x0000\tfree\tB\tFT232R/FT245R");
  session.send("sleep 500ms");
  session.closeInput();
  EXPECT_EQ(session.reply(), "ok") << "the sleep and its reply finished";
  EXPECT_EQ(session.exitStatus(), 0u);
  const Strings calls = callsInShort();
  ASSERT_FALSE(calls.empty()) << "no call reached the driver";
  EXPECT_EQ(calls.back(), "close");
}

TEST_F(QuorrelCliRun, ASessionReadsAStepsFileThatPowerShellWroteInUtf16) {
  const std::u16string steps = u"# PowerShell 5's > writes this\r\nset CBUS1=low\r\nread\r\n";
  std::string bytes = "\xFF\xFE";
  for (char16_t unit : steps) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  const std::string file = stepsFile({});
  {
    std::ofstream out(streamPath(file), std::ios::binary);
    out << bytes;
  }
  const Outcome outcome = run({"device 6 \"B\" inputs=0x5"}, {"session", "B"},
                              ownFolder() + "\\app\\quorrel-cli.exe", "", file);
  EXPECT_EQ(outcome.output,
            "ready\t-\t0x0000\tfree\tB\tFT232R/FT245R\r\nok\r\nok CBUS0=high CBUS1=low CBUS2=high "
            "CBUS3=low\r\n");
  EXPECT_EQ(outcome.status, 0u) << outcome.errors;
}

TEST_F(QuorrelCliRun, EveryDriverStatusIsShownWithItsMeaning) {
  for (const StatusWords& s : driverStatuses()) {
    expectOutcome({s.words,
                   {"device 6 \"B\" fail-open=" + std::to_string(s.status)},
                   {"read", "B"},
                   "",
                   "quorrel-cli: could not open the device with the description \"B\": the driver "
                   "answered " +
                       std::string(s.words) + "; " + s.advice + "\r\n",
                   1,
                   concat({listed(), {"open B failed"}})});
  }
}

}  // namespace
