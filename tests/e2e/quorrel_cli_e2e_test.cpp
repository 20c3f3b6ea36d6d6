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
#include "tests/e2e/wrong_library.h"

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

// A log line in short: the operation, what it was asked and whether it failed; handles and
// times aside. An open by description names the description alone ("open Relay board"), one by
// serial number or location says which ("open serial A1", "open location 0x00000213").
std::string inShort(const std::string& line) {
  const std::string failed = field(line, "status") == "0" ? "" : " failed";
  if (startsWith(line, "open location=")) {
    return "open location " + line.substr(14, line.find(' ', 14) - 14) + failed;
  }
  if (startsWith(line, "open ")) {
    const std::size_t start = line.find('"') + 1;
    const std::string text = line.substr(start, line.find("\" flags=") - start);
    const std::string flags = field(line, "flags");
    return "open " + (flags == "1" ? "serial " + text : text) +
           (flags == "2" || flags == "1" ? "" : " flags=" + flags) + failed;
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

// The calls of a check: the listing, then for each pin a write driving it alone High and a
// read, then Low and a read; the steps given, the step that failed, then the last write making
// every pin an input.
Strings checkCalls(const std::string& device, int steps, const Strings& failedStep = {}) {
  const char* masks[] = {"0x11", "0x10", "0x22", "0x20", "0x44", "0x40", "0x88", "0x80"};
  Strings calls = listed();
  for (int step = 0; step < steps; ++step) {
    calls = concat({calls, transaction(device, std::string("set ") + masks[step]),
                    transaction(device, "get")});
  }
  return concat({calls, failedStep, transaction(device, "set 0x00")});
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
    outcome.calls = stampedLogLines(readFile(m_log));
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

TEST_F(QuorrelCliRun, ListLongTellsIdenticalBoardsApart) {
  const Case cases[] = {
      {"serial number, location, use and description, in list's order",
       {"device 6 \"USB Serial\" serial=A10K1234 location=0x0213",
        "device 6 \"Bench\" location=0x12345 in-use", "device 5 \"Dual port A\" serial=D1",
        "device 6 \"USB Serial\" serial=0123456789ABCDEF location=0x0214"},
       {"list", "--long"},
       "-\t0x12345\tin-use\tBench\r\nA10K1234\t0x0213\tfree\tUSB Serial\r\n"
       "0123456789ABCDEF\t0x0214\tfree\tUSB Serial\r\n",
       "",
       0,
       listed()},
      {"nothing attached", {}, {"list", "--long"}, "", NO_DEVICES, 1, {"build-list"}},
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
       concat({listed(), transaction("Relay board", "set 0xA2")})},
      {"none named: all inputs",
       relay,
       {"set", "Relay board"},
       "",
       "",
       0,
       concat({listed(), transaction("Relay board", "set 0x00")})},
      {"all driven High",
       relay,
       {"set", "Relay board", "CBUS0=high", "CBUS1=high", "CBUS2=high", "CBUS3=high"},
       "",
       "",
       0,
       concat({listed(), transaction("Relay board", "set 0xFF")})},
      {"a description beyond ASCII",
       {"device 6 \"Caf\xE9 board\""},
       {"set", "Caf\xE9 board", "CBUS0=low"},
       "",
       "",
       0,
       concat({listed(), transaction("Caf\xE9 board", "set 0x10")})},
      {"the open fails",
       {"device 6 \"Relay board\" fail-open"},
       {"set", "Relay board", "CBUS0=high"},
       "",
       WRITE_FAILED,
       1,
       concat({listed(), {"open Relay board failed", "set 0x11 failed", "close failed"}})},
      {"the set fails",
       {"device 6 \"Relay board\" fail-set"},
       {"set", "Relay board"},
       "",
       WRITE_FAILED,
       1,
       concat({listed(), transaction("Relay board", "set 0x00 failed")})},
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
       concat({listed(), transaction("B", "get")})},
      {"inputs read 0xA",
       {"device 6 \"B\" inputs=0xA"},
       {"read", "B"},
       "CBUS0=low CBUS1=high CBUS2=low CBUS3=high\r\n",
       "",
       0,
       concat({listed(), transaction("B", "get")})},
      {"the get fails",
       {"device 6 \"B\" fail-get"},
       {"read", "B"},
       "",
       READ_FAILED,
       1,
       concat({listed(), transaction("B", "get failed")})},
  };
  for (const Case& c : cases) expectOutcome(c);
}

// Two boards alike in all but serial number and port, a third sharing a clone's serial number.
Strings rig() {
  return {
      "device 6 \"USB Serial\" serial=A10K1234 location=0x0213 inputs=0x1",
      "device 6 \"USB Serial\" serial=CLONE location=0x0214 inputs=0x2",
      "device 6 \"Relay board\" serial=CLONE location=0x0301 in-use inputs=0x4",
  };
}

TEST_F(QuorrelCliRun, DrivesOnlyTheOneBoardItsNameMatches) {
  const Case cases[] = {
      {"set by serial number",
       rig(),
       {"set", "--serial", "A10K1234", "CBUS0=low"},
       "",
       "",
       0,
       concat({listed(), transaction("serial A10K1234", "set 0x10")})},
      {"read by location",
       rig(),
       {"read", "--location", "0x0214"},
       "CBUS0=low CBUS1=high CBUS2=low CBUS3=low\r\n",
       "",
       0,
       concat({listed(), transaction("location 0x00000214", "get")})},
      {"read by location in decimal",
       rig(),
       {"read", "--location", "769"},
       "CBUS0=low CBUS1=low CBUS2=high CBUS3=low\r\n",
       "",
       0,
       concat({listed(), transaction("location 0x00000301", "get")})},
      {"check by location",
       {"device 6 \"B\" location=0x0213", "device 6 \"B\" location=0x0214 not-io=0x2 inputs=0xD"},
       {"check", "--location", "0x0214", "--drive-pins"},
       "CBUS0=ok CBUS1=stuck-low CBUS2=ok CBUS3=ok\r\n",
       NOT_FOLLOWING,
       1,
       {}},
      {"no such description",
       rig(),
       {"set", "Lamp", "CBUS0=low"},
       "",
       "quorrel-cli: no attached FT232R or FT245R device has the description \"Lamp\"\r\n",
       1,
       listed()},
      {"no such location",
       rig(),
       {"read", "--location", "0x0215"},
       "",
       "quorrel-cli: no attached FT232R or FT245R device has the location 0x0215\r\n",
       1,
       listed()},
      {"nothing attached",
       {},
       {"read", "--serial", "A10K1234"},
       "",
       "quorrel-cli: no attached FT232R or FT245R device has the serial number \"A10K1234\"\r\n",
       1,
       {"build-list"}},
      {"two share the description",
       rig(),
       {"set", "USB Serial", "CBUS0=low"},
       "",
       "quorrel-cli: 2 attached devices have the description \"USB Serial\"; name one with "
       "--serial or --location:\r\n"
       "A10K1234\t0x0213\tfree\tUSB Serial\r\nCLONE\t0x0214\tfree\tUSB Serial\r\n",
       1,
       listed()},
      {"two share the serial number",
       rig(),
       {"check", "--serial", "CLONE", "--drive-pins"},
       "",
       "quorrel-cli: 2 attached devices have the serial number \"CLONE\"; name one with "
       "--location:\r\n"
       "CLONE\t0x0301\tin-use\tRelay board\r\nCLONE\t0x0214\tfree\tUSB Serial\r\n",
       1,
       listed()},
      {"the listing fails",
       {"device 6 \"B\"", "fail-copy-list"},
       {"read", "B"},
       "",
       NO_DEVICES,
       1,
       {"build-list", "copy-list failed"}},
  };
  for (Case c : cases) {
    if (c.calls.empty()) c.calls = checkCalls("location 0x00000214", 8);
    expectOutcome(c);
  }
}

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
    const std::vector<long long> starts = startTimes(outcome.calls, "set-bit-mode");
    ASSERT_EQ(starts.size(), c.waits.size() + 1);
    for (std::size_t i = 0; i < c.waits.size(); ++i) {
      EXPECT_GE(starts[i + 1] - starts[i], c.waits[i]) << "wait " << i + 1;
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

  const Outcome late = run(readyLater, {"wait", "DUT", "CBUS2=high", "cbus0=high", "--timeout",
                                        "100ms", "--every", "20ms"});
  EXPECT_EQ(late.status, 4u);
  EXPECT_EQ(late.output, "CBUS0=low CBUS1=low CBUS2=low CBUS3=low\r\n");
  EXPECT_EQ(late.errors,
            "quorrel-cli: timed out after 100ms waiting for CBUS0=high CBUS2=high\r\n");
  const std::vector<long long> tries = startTimes(late.calls, "get-bit-mode");
  ASSERT_GE(tries.size(), 2u);
  EXPECT_GE(tries.back() - tries.front(), 100000) << "gave up before its timeout";
  EXPECT_EQ(handleFaults(late.calls), Strings{}) << join(late.calls);

  expectOutcome({"a failed read",
                 {"device 6 \"DUT\" fail-get"},
                 {"wait", "DUT", "CBUS2=high"},
                 "",
                 READ_FAILED,
                 1,
                 concat({listed(), transaction("DUT", "get failed")})});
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
      {{"read"}, "read needs a DEVICE: its DESCRIPTION, --serial SERIAL or --location LOCATION"},
      {{"set", ""}, "the DESCRIPTION is empty"},
      {{"set", "B", "CBUS4=high"}, "'CBUS4=high': the pins are CBUS0, CBUS1, CBUS2 and CBUS3"},
      {{"set", "B", "CBUS1=on"}, "'CBUS1=on': the state must be high, low or in"},
      {{"set", "B", "CBUS1=high", "CBUS1=low"}, "CBUS1 is named twice"},
      {{"set", "B", "CBUS0=low", "5min", "CBUS0=high"},
       "'5min' is not a DURATION; write a whole number of ms or s, from 1ms to 3600s"},
      {{"set", "B", "CBUS0=low", "100ms"},
       "nothing follows the wait '100ms'; a DURATION stands between two groups of pin settings"},
      {{"read", "B", "--serial", "A1"},
       "the device is named twice; name it once, by its DESCRIPTION, --serial or --location"},
      {{"wait", "B", "CBUS2=in"}, "'CBUS2=in': wait waits for high or low"},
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

TEST_F(QuorrelCliRun, HelpAndVersion) {
  const Outcome help = run({}, {"--help"});
  EXPECT_EQ(help.status, 0u);
  EXPECT_EQ(help.errors, "");
  for (const char* line :
       {"\r\n  quorrel-cli list [--long]\r\n",
        "\r\n  quorrel-cli set DEVICE [CBUSn=high|low|in ...] [DURATION CBUSn=... ...]\r\n",
        "\r\n  quorrel-cli read DEVICE\r\n",
        "\r\n  quorrel-cli wait DEVICE CBUSn=high|low ... [--timeout DURATION]\r\n",
        "\r\n  quorrel-cli check DEVICE --drive-pins\r\n", "\r\n  quorrel-cli --version\r\n"}) {
    EXPECT_NE(help.output.find(line), std::string::npos) << line << " is not in:\n" << help.output;
  }
  expectOutcome({"version", {}, {"--version"}, "quorrel-cli 1.0\r\n", "", 0, {}});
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
    EXPECT_EQ(outcome.errors, c.notice + "\r\n");
    EXPECT_EQ(outcome.calls, Strings{}) << "the driver was called";
  }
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
      {"the device cannot be opened",
       {"device 6 \"B\" fail-open"},
       {"check", "B", "--drive-pins"},
       "",
       WRITE_FAILED,
       1,
       concat({listed(),
               {"open B failed", "set 0x11 failed", "close failed", "open B failed",
                "set 0x00 failed", "close failed"}})},
  };
  for (const Case& c : cases) expectOutcome(c);
}

}  // namespace
