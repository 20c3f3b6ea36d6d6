// The real quorrel-cli.exe, run as a script would run it, beside the device simulator: each case
// is a bench of simulated devices, the arguments, and everything that came out (standard output,
// standard error, the exit status) and reached the driver (the simulator's call log).
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/call_log.h"
#include "tests/e2e/running_quorrel.h"

namespace {

using Strings = std::vector<std::string>;

const char* const NO_DEVICES = "No FT232R or FT245R devices found.\r\n";
const char* const WRITE_FAILED = "Failed to write data to CBUS pins.\r\n";
const char* const READ_FAILED = "Failed to read data from CBUS pins.\r\n";
const char* const NOT_FOLLOWING =
    "Some CBUS pins do not follow what is set: in the device's EEPROM they are not I/O pins, or "
    "the circuit holds them.\r\n";
const char* const DRIVER_MISSING =
    "The driver library FTD2XX.dll could not be loaded. Install the device driver and start "
    "quorrel again.\r\n";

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

// A log line in short: the operation, what it was asked and whether it failed; handles aside.
std::string inShort(const std::string& line) {
  const std::string failed = field(line, "status") == "0" ? "" : " failed";
  if (startsWith(line, "open ")) {
    const std::size_t start = line.find('"') + 1;
    return "open " + line.substr(start, line.find("\" flags=") - start) +
           (field(line, "flags") == "2" ? "" : " flags=" + field(line, "flags")) + failed;
  }
  if (startsWith(line, "set-bit-mode ")) {
    const std::string mode = field(line, "mode") == "0x20" ? "" : " mode=" + field(line, "mode");
    return "set " + field(line, "mask") + mode + failed;
  }
  if (startsWith(line, "get-bit-mode ")) return "get" + failed;
  return line.substr(0, line.find(' ')) + failed;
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
  Strings calls;  // in short
};

// The calls of one transaction: open, the bit-mode call, close.
Strings transaction(const std::string& description, const std::string& call) {
  return {"open " + description, call, "close"};
}

Strings concat(std::initializer_list<Strings> parts) {
  Strings all;
  for (const Strings& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

class QuorrelCliRun : public testing::Test {
 protected:
  void SetUp() override {
    char folder[MAX_PATH];
    GetTempPathA(sizeof folder, folder);
    const std::string base = std::string(folder) + "quorrel-cli-e2e-" +
                             std::to_string(GetCurrentProcessId()) + "-" +
                             testing::UnitTest::GetInstance()->current_test_info()->name();
    m_scenario = base + "-scenario.txt";
    m_log = base + "-calls.log";
    m_output = base + "-stdout.txt";
    m_errors = base + "-stderr.txt";
  }
  void TearDown() override {
    for (const std::string& file : {m_scenario, m_log, m_output, m_errors})
      DeleteFileA(file.c_str());
  }

  Outcome run(const Strings& bench, const Strings& words,
              const std::string& program = ownFolder() + "\\app\\quorrel-cli.exe") {
    {
      std::ofstream scenario(m_scenario, std::ios::binary);
      for (const std::string& line : bench) scenario << line << "\n";
    }
    DeleteFileA(m_log.c_str());
    SetEnvironmentVariableA("QUORREL_SIM_SCENARIO", m_scenario.c_str());
    SetEnvironmentVariableA("QUORREL_SIM_LOG", m_log.c_str());

    std::string commandLine = quoteArgument(program);
    for (const std::string& word : words) commandLine += " " + quoteArgument(word);
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE output = CreateFileA(m_output.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                CREATE_ALWAYS, 0, nullptr);
    HANDLE errors = CreateFileA(m_errors.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                CREATE_ALWAYS, 0, nullptr);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = output;
    startup.hStdError = errors;
    PROCESS_INFORMATION process{};
    Outcome outcome;
    const bool started = CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                        0, nullptr, nullptr, &startup, &process);
    CloseHandle(output);
    CloseHandle(errors);
    EXPECT_TRUE(started) << "could not start " << program;
    if (!started) return outcome;
    const bool ended = WaitForSingleObject(process.hProcess, 30000) == WAIT_OBJECT_0;
    EXPECT_TRUE(ended) << "still running after 30 s";
    if (!ended) TerminateProcess(process.hProcess, 99);
    GetExitCodeProcess(process.hProcess, &outcome.status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    outcome.output = readFile(m_output);
    outcome.errors = readFile(m_errors);
    outcome.calls = logLines(readFile(m_log));
    return outcome;
  }

  void expectOutcome(const Case& c) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = run(c.bench, c.words);
    EXPECT_EQ(outcome.output, c.output);
    EXPECT_EQ(outcome.errors, c.errors);
    EXPECT_EQ(outcome.status, c.status);
    Strings calls;
    for (const std::string& line : outcome.calls) calls.push_back(inShort(line));
    EXPECT_EQ(calls, c.calls) << "the driver got:" << join(outcome.calls);
    EXPECT_EQ(handleFaults(outcome.calls), Strings{}) << "the driver got:" << join(outcome.calls);
  }

  std::string usage() { return run({}, {"--help"}).output; }

 private:
  std::string m_scenario, m_log, m_output, m_errors;
};

TEST_F(QuorrelCliRun, ListsTheDrivableDevicesAsTheDialogSortsThem) {
  const Case cases[] = {
      {"sorted without regard to case, duplicates kept, other kinds left out",
       {"device 6 \"beta\"", "device 5 \"Dual port A\"", "device 6 \"Alpha\"", "device 6 \"Gamma\"",
        "device 6 \"Alpha\""},
       {"list"},
       "Alpha\r\nAlpha\r\nbeta\r\nGamma\r\n",
       "",
       0,
       {"build-list", "copy-list"}},
      {"none of the kind",
       {"device 5 \"Dual port A\""},
       {"list"},
       "",
       NO_DEVICES,
       1,
       {"build-list", "copy-list"}},
      {"nothing attached", {}, {"list"}, "", NO_DEVICES, 1, {"build-list"}},
  };
  for (const Case& c : cases) expectOutcome(c);
}

TEST_F(QuorrelCliRun, SetWritesAllFourPinsInOneTransaction) {
  const Strings relay{"device 6 \"Relay board\""};
  const Case cases[] = {
      {"two pins named",
       relay,
       {"set", "Relay board", "CBUS1=high", "cbus3=LOW"},
       "",
       "",
       0,
       transaction("Relay board", "set 0xA2")},
      {"none named: all inputs",
       relay,
       {"set", "Relay board"},
       "",
       "",
       0,
       transaction("Relay board", "set 0x00")},
      {"all driven High",
       relay,
       {"set", "Relay board", "CBUS0=high", "CBUS1=high", "CBUS2=high", "CBUS3=high"},
       "",
       "",
       0,
       transaction("Relay board", "set 0xFF")},
      {"a description beyond ASCII",
       {"device 6 \"Caf\xE9 board\""},
       {"set", "Caf\xE9 board", "CBUS0=low"},
       "",
       "",
       0,
       transaction("Caf\xE9 board", "set 0x10")},
      {"the open fails",
       {"device 6 \"Relay board\" fail-open"},
       {"set", "Relay board", "CBUS0=high"},
       "",
       WRITE_FAILED,
       1,
       {"open Relay board failed", "set 0x11 failed", "close failed"}},
      {"not attached",
       relay,
       {"set", "Lamp"},
       "",
       WRITE_FAILED,
       1,
       {"open Lamp failed", "set 0x00 failed", "close failed"}},
      {"the set fails",
       {"device 6 \"Relay board\" fail-set"},
       {"set", "Relay board"},
       "",
       WRITE_FAILED,
       1,
       transaction("Relay board", "set 0x00 failed")},
  };
  for (const Case& c : cases) expectOutcome(c);
}

TEST_F(QuorrelCliRun, ReadPrintsTheLevelsOnlyWhenTheDeviceReportedThem) {
  const Case cases[] = {
      {"inputs read 0x5",
       {"device 6 \"B\" inputs=0x5"},
       {"read", "B"},
       "CBUS0=high CBUS1=low CBUS2=high CBUS3=low\r\n",
       "",
       0,
       transaction("B", "get")},
      {"inputs read 0xA",
       {"device 6 \"B\" inputs=0xA"},
       {"read", "B"},
       "CBUS0=low CBUS1=high CBUS2=low CBUS3=high\r\n",
       "",
       0,
       transaction("B", "get")},
      {"the get fails",
       {"device 6 \"B\" fail-get"},
       {"read", "B"},
       "",
       READ_FAILED,
       1,
       transaction("B", "get failed")},
      {"not attached",
       {},
       {"read", "B"},
       "",
       READ_FAILED,
       1,
       {"open B failed", "get failed", "close failed"}},
  };
  for (const Case& c : cases) expectOutcome(c);
}

TEST_F(QuorrelCliRun, AUsageErrorSaysWhatIsWrongThenTheUsageAndCallsNothing) {
  const std::string theUsage = usage();
  ASSERT_TRUE(startsWith(theUsage, "usage:\r\n")) << theUsage;
  const Strings bench{"device 6 \"B\""};
  const struct {
    Strings words;
    const char* reason;
  } cases[] = {
      {{}, "no command given"},
      {{"blink"}, "unknown command 'blink'"},
      {{"--verbose"}, "unknown option '--verbose'"},
      {{"read"}, "read needs the DESCRIPTION of a device"},
      {{"set", ""}, "the DESCRIPTION is empty"},
      {{"set", "B", "CBUS4=high"}, "'CBUS4=high': the pins are CBUS0, CBUS1, CBUS2 and CBUS3"},
      {{"set", "B", "CBUS1=on"}, "'CBUS1=on': the state must be high, low or in"},
      {{"set", "B", "CBUS1=high", "CBUS1=low"}, "CBUS1 is named twice"},
      {{"read", "B", "extra"}, "unexpected argument 'extra'"},
      {{"check", "B"},
       "check drives every pin high and low in turn; add --drive-pins to confirm that nothing "
       "connected to the pins can be harmed"},
  };
  for (const auto& c : cases) {
    expectOutcome({c.reason,
                   bench,
                   c.words,
                   "",
                   "quorrel-cli: " + std::string(c.reason) + "\r\n" + theUsage,
                   2,
                   {}});
  }
}

TEST_F(QuorrelCliRun, HelpVersionAndAMissingLibrary) {
  const Outcome help = run({}, {"--help"});
  EXPECT_EQ(help.status, 0u);
  EXPECT_EQ(help.errors, "");
  for (const char* line : {"\r\n  quorrel-cli list\r\n",
                           "\r\n  quorrel-cli set DESCRIPTION [CBUSn=high|low|in ...]\r\n",
                           "\r\n  quorrel-cli read DESCRIPTION\r\n",
                           "\r\n  quorrel-cli check DESCRIPTION --drive-pins\r\n",
                           "\r\n  quorrel-cli --version\r\n"}) {
    EXPECT_NE(help.output.find(line), std::string::npos) << line << " is not in:\n" << help.output;
  }
  expectOutcome({"version", {}, {"--version"}, "quorrel-cli 1.0\r\n", "", 0, {}});

  const Outcome missing =
      run({"device 6 \"B\""}, {"read", "B"}, ownFolder() + "\\..\\quorrel-cli.exe");
  EXPECT_EQ(missing.status, 3u);
  EXPECT_EQ(missing.output, "");
  EXPECT_EQ(missing.errors, DRIVER_MISSING);
  EXPECT_EQ(missing.calls, Strings{});
}

// --- check

// The calls of a check: for each pin, a write driving it alone High and a read, then Low and a
// read; the steps given, the step that failed, then the last write making every pin an input.
Strings checkCalls(const std::string& device, int steps, const Strings& failedStep = {}) {
  const char* masks[] = {"0x11", "0x10", "0x22", "0x20", "0x44", "0x40", "0x88", "0x80"};
  Strings calls;
  for (int step = 0; step < steps; ++step) {
    calls = concat({calls, transaction(device, std::string("set ") + masks[step]),
                    transaction(device, "get")});
  }
  return concat({calls, failedStep, transaction(device, "set 0x00")});
}

TEST_F(QuorrelCliRun, CheckSaysWhichPinsFollowWhatIsSet) {
  const Case cases[] = {
      {"every pin follows",
       {"device 6 \"B\""},
       {"check", "B", "--drive-pins"},
       "CBUS0=ok CBUS1=ok CBUS2=ok CBUS3=ok\r\n",
       "",
       0,
       checkCalls("B", 8)},
      {"CBUS1 is no I/O pin and reads Low",
       {"device 6 \"B\" not-io=0x2 inputs=0xD"},
       {"check", "B", "--drive-pins"},
       "CBUS0=ok CBUS1=stuck-low CBUS2=ok CBUS3=ok\r\n",
       NOT_FOLLOWING,
       1,
       checkCalls("B", 8)},
      {"CBUS2 is no I/O pin and reads High",
       {"device 6 \"B\" not-io=0x4"},
       {"check", "--drive-pins", "B"},
       "CBUS0=ok CBUS1=ok CBUS2=stuck-high CBUS3=ok\r\n",
       NOT_FOLLOWING,
       1,
       checkCalls("B", 8)},
      {"the fourth read fails",
       {"device 6 \"B\" fail-get-after=3"},
       {"check", "B", "--drive-pins"},
       "",
       READ_FAILED,
       1,
       checkCalls("B", 3, concat({transaction("B", "set 0x20"), transaction("B", "get failed")}))},
      {"not attached",
       {},
       {"check", "B", "--drive-pins"},
       "",
       WRITE_FAILED,
       1,
       {"open B failed", "set 0x11 failed", "close failed", "open B failed", "set 0x00 failed",
        "close failed"}},
  };
  for (const Case& c : cases) expectOutcome(c);
}

}  // namespace
