// The board a command holds, against a bench rewritten under it: boards swapped for others with
// the same description, serial number or port, a chip changed, a serial number shared, a twin
// plugged in ahead between the listing and the open. Every open and every write must reach the
// board first chosen, or nothing is opened at all.
#include "cli/framework/held_device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "cli/quorrel_cli.h"
#include "simulator/device_bench.h"
#include "simulator/scenario.h"
#include "tests/support/code_page_1252.h"
#include "tests/support/fake_clock.h"
#include "tests/support/recording_host.h"

namespace {

using Strings = std::vector<std::string>;

// The bench rewritten after the nth call of an operation ("close", "copy-list", "get", "set").
struct Rewrite {
  // Compared with the names the overrides below hand to called(), so a misspelt operation matches
  // nothing and leaves the bench as it was.
  std::string after;
  // Counted from 1 and separately for each operation: {"get", 2, ...} takes effect after the
  // second getBitMode, however many other calls came between.
  int occurrence;
  // The whole bench as it then stands, not a change to it: a board left out of these lines is
  // unplugged.
  Strings bench;
};

// Joins the lines into one scenario text, each ended by a newline. A parse error is reported by a
// non-fatal expectation, so the case goes on to its end but the test fails.
Scenario scenarioOf(const Strings& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  Scenario scenario = parseScenario(text, &cp1252FromUtf8);
  EXPECT_EQ(scenario.error, "");
  return scenario;
}

// The simulator's bench, rewritten as a case says, noting which board each open and each write
// reached ("open 6/Bench/X1/16/0", "set 0x10 6/Bench/X1/16/0").
class RewrittenBench : public Driver {
 public:
  // The bench reads the time through a reference to the clock, so the clock must outlive this
  // object. The first bench is attached directly, outside called(), and so counts as no operation.
  RewrittenBench(const Strings& first, std::vector<Rewrite> rewrites, FakeClock& clock)
      : m_bench([&clock] { return clock.now(); }), m_rewrites(std::move(rewrites)) {
    m_bench.attach(scenarioOf(first));
  }

  DriverStatus buildList(std::uint32_t* count) override {
    return called("build-list", m_bench.buildList(count));
  }
  // The records are filled before the rewrite, so the caller goes on with a listing that is
  // already out of date. That is how a twin gets plugged in between the listing and the open.
  DriverStatus copyList(DeviceInfoRecord* records, std::uint32_t* count) override {
    return called("copy-list", m_bench.copyList(records, count));
  }
  DriverStatus open(const DeviceKey& key, DeviceHandle* handle) override {
    const DriverStatus status = m_bench.open(key, handle);
    // Noted before called(), which may attach another bench; the handle is asked about while the
    // bench that opened it still stands.
    if (status == DRIVER_OK) reached.push_back("open " + m_bench.boardOf(*handle));
    return called("open", status);
  }
  DriverStatus setBitMode(DeviceHandle handle, std::uint8_t mask, std::uint8_t mode) override {
    // Asked before the write and before any rewrite, so the entry names the board the handle stood
    // for when the write was made.
    const std::string board = m_bench.boardOf(handle);
    const DriverStatus status = m_bench.setBitMode(handle, mask, mode);
    // A write that fails leaves no entry; the lists expected below hold successful opens and
    // writes only.
    if (status == DRIVER_OK) {
      char shown[8];
      static_cast<void>(std::snprintf(shown, sizeof shown, "0x%02X", mask));
      // The mask's high four bits choose the output pins and its low four their levels: CBUS0=low
      // CBUS2=high is 0x54, outputs 0 and 2 (0x5) with only pin 2 high (0x4).
      reached.push_back(std::string("set ") + shown + " " + board);
    }
    return called("set", status);
  }
  DriverStatus getBitMode(DeviceHandle handle, std::uint8_t* state) override {
    return called("get", m_bench.getBitMode(handle, state));
  }
  DriverStatus close(DeviceHandle handle) override {
    return called("close", m_bench.close(handle));
  }
  bool canReadEeprom() const override { return true; }
  DriverStatus readEepromWord(DeviceHandle handle, std::uint32_t offset,
                              std::uint16_t* word) override {
    return called("read-eeprom", m_bench.readEepromWord(handle, offset, word));
  }

  Strings reached;

 private:
  // The status argument is evaluated before this body runs, so the operation has already acted on
  // the old bench when the rewrite comes. The caller gets that status unchanged and meets the new
  // bench at its next call.
  DriverStatus called(const std::string& operation, DriverStatus status) {
    // A name not seen before starts at zero, so its first call is number 1. Failed calls count
    // too: in the case of clones replugged, the second get counts whatever it returns, and it
    // brings the board at 0x10 back.
    const int n = ++m_calls[operation];
    for (const Rewrite& rewrite : m_rewrites) {
      if (rewrite.after == operation && rewrite.occurrence == n) {
        m_bench.attach(scenarioOf(rewrite.bench));
      }
    }
    return status;
  }

  DeviceBench m_bench;
  // Nothing is removed once used; a count passes each number once, so a rewrite happens at most
  // once.
  std::vector<Rewrite> m_rewrites;
  std::map<std::string, int> m_calls;
};

// An empty text is held by any lines, even none, so a case whose `said` is empty checks nothing
// about the words shown.
bool holds(const Strings& lines, const std::string& text) {
  return text.empty() || std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
           return line.find(text) != std::string::npos;
         });
}

TEST(HeldDevice, EveryOpenAndEveryWriteReachTheBoardFirstChosenWhateverTheBenchBecomes) {
  // The location is written in hexadecimal here and in decimal in the board's key: 0x10 becomes
  // the 16 in ownKey, and a board at 0x12 shows as 18.
  const std::string own = "device 6 \"Bench\" serial=X1 location=0x10";
  const std::string ownKey = "6/Bench/X1/16/0";
  const struct {
    const char* name;
    Strings bench;
    std::vector<Rewrite> rewrites;
    Strings words;
    Strings input;
    // A session that fails on one line and recovers on a later one still ends with 1, as the
    // replugged cases expect.
    int status;
    Strings reached;     // the boards each open and write reached, in order
    // When this is set, `reached` stays empty and is not compared.
    std::string onlyTo;  // or, for a long run, the one board every one of them reached
    const char* said;    // in the output or the errors
  } cases[] = {
      {"check: a board without a serial number, a stranger plugged in ahead after a step",
       {"device 6 \"Bench\" location=0x10"},
       {{"close",
         1,
         {"device 6 \"Bench\" location=0x11 not-io=0xF inputs=0x0",
          "device 6 \"Bench\" location=0x10"}}},
       {"check", "Bench", "--drive-pins"},
       {},
       0,
       {},
       "6/Bench//16/0",
       "CBUS0=ok CBUS1=ok CBUS2=ok CBUS3=ok"},
      {"check: a clone of its serial number plugged in ahead after a step",
       {own},
       {{"close", 1, {"device 6 \"Clone\" serial=X1 location=0x11 not-io=0xF inputs=0x0", own}}},
       {"check", "Bench", "--drive-pins"},
       {},
       0,
       {},
       ownKey,
       "CBUS0=ok CBUS1=ok CBUS2=ok CBUS3=ok"},
      {"check: the same serial number on another chip after a step",
       {own},
       {{"close", 1, {"device 8 \"Bench\" serial=X1 location=0x10"}}},
       {"check", "Bench", "--drive-pins"},
       {},
       1,
       {"open " + ownKey, "set 0x11 " + ownKey},
       "",
       "the board named \"Bench\" is now another one (FT232H, not FT232R/FT245R)"},
      {"session: the board's chip changes under it",
       {own},
       {{"set", 1, {"device 8 \"Bench\" serial=X1 location=0x10"}}},
       {"session", "Bench", "--json", "--release"},
       {"set CBUS0=low CBUS2=high", "read", "read"},
       1,
       {"open " + ownKey, "set 0x54 " + ownKey},
       "",
       "is now another one (FT232H, not FT232R/FT245R)"},
      {"set: a twin plugged in ahead between the listing and the open",
       {own},
       {{"copy-list", 1, {"device 6 \"Bench\" serial=Y1 location=0x11", own}}},
       {"set", "Bench", "CBUS0=low"},
       {},
       0,
       {"open " + ownKey, "set 0x10 " + ownKey},
       "",
       ""},
      {"session: a twin plugged in ahead before the first open",
       {own},
       {{"copy-list", 1, {"device 6 \"Bench\" serial=Y1 location=0x11", own}}},
       {"session", "Bench"},
       {"set CBUS1=high"},
       0,
       {"open " + ownKey, "set 0x22 " + ownKey},
       "",
       "ok"},
      {"session: replugged into another port beside a twin, found by its own serial number",
       {own},
       {{"get",
         1,
         {"device 6 \"Bench\" serial=Y1 location=0x11",
          "device 6 \"Bench\" serial=X1 location=0x12"}}},
       {"session", "Bench"},
       {"read", "read", "read"},
       1,
       {"open " + ownKey, "open 6/Bench/X1/18/0"},
       "",
       "ok CBUS0=high"},
      {"session: clones of one serial number, named by port, replugged into the same port",
       {"device 6 \"Bench\" serial=A50285BI location=0x10",
        "device 6 \"Bench\" serial=A50285BI location=0x11"},
       {{"get", 1, {"device 6 \"Bench\" serial=A50285BI location=0x11"}},
        {"get",
         2,
         {"device 6 \"Bench\" serial=A50285BI location=0x11",
          "device 6 \"Bench\" serial=A50285BI location=0x10"}}},
       {"session", "--location", "0x10"},
       {"read", "read", "read"},
       1,
       {"open 6/Bench/A50285BI/16/0", "open 6/Bench/A50285BI/16/0"},
       "",
       "ok CBUS0=high"},
      {"session: a board sharing its serial number takes its name and is refused",
       {"device 6 \"Bench\" serial=S location=0x10", "device 6 \"Rig\" serial=S location=0x11"},
       {{"get", 1, {"device 6 \"Bench\" serial=S location=0x11"}}},
       {"session", "Bench"},
       {"read", "read", "read"},
       1,
       {"open 6/Bench/S/16/0"},
       "",
       "the board named \"Bench\" is now another one (location 0x0011, not 0x0010)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clock, bench and host are new for each case, so no call count or noted board carries over.
    // The clock is declared first and so destroyed last, after the two that use it.
    FakeClock clock;
    RewrittenBench bench(c.bench, c.rewrites, clock);
    RecordingHost host(&bench, &clock);
    host.input = c.input;

    EXPECT_EQ(runQuorrelCli(c.words, host), c.status) << ::testing::PrintToString(host.errors);

    if (c.onlyTo.empty()) {
      // The whole list must match, so a refusal shows as an open that is absent: in the last case
      // only location 16 is opened, never the board at 17 that took the name.
      EXPECT_EQ(bench.reached, c.reached);
    } else {
      // Without the count, a run that opened nothing would pass the loop below.
      EXPECT_EQ(bench.reached.size(), 26u) << "17 opens, 9 writes";
      for (const std::string& reached : bench.reached) {
        // Compares only the end of the entry, whatever the operation and mask: "open
        // 6/Bench//16/0" has 18 characters and the key 13, so the comparison starts at 5, past
        // "open ".
        EXPECT_EQ(reached.substr(reached.size() - c.onlyTo.size()), c.onlyTo) << reached;
      }
    }
    EXPECT_TRUE(holds(host.output, c.said) || holds(host.errors, c.said))
        << ::testing::PrintToString(host.output) << ::testing::PrintToString(host.errors);
  }
}

}  // namespace
