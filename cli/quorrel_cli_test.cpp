#include "cli/quorrel_cli.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "cli/framework/exit_status.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_driver.h"
#include "tests/support/line_controls.h"
#include "tests/support/recording_host.h"
#include "tests/support/short_call_log.h"

namespace {

using Strings = std::vector<std::string>;

const char* const WRITE_FAILED =
    "quorrel-cli: Failed to write data to CBUS pins. The driver answered status 4 (I/O error); "
    "unplug the board and plug it back in";
const char* const READ_FAILED =
    "quorrel-cli: Failed to read data from CBUS pins. The driver answered status 4 (I/O error); "
    "unplug the board and plug it back in";
const char* const NOT_FOLLOWING =
    "quorrel-cli: some pins do not follow what is set; check without --drive-pins";

class QuorrelCli : public testing::Test {
 protected:
  int run(const Strings& words) {
    host = RecordingHost(&calls, &clock);
    return runQuorrelCli(words, host);
  }
  // The masks written, in order.
  Strings masksSet() const {
    Strings masks;
    for (const std::string& call : calls.calls()) {
      if (call.rfind("set ", 0) == 0) masks.push_back(call.substr(4, 4));
    }
    return masks;
  }
  // The calls in short of that operation: "open", "set", "get", "read-eeprom", "close".
  int callsOf(const std::string& operation) const {
    int n = 0;
    for (const std::string& call : calls.calls()) {
      n += call == operation || call.rfind(operation + " ", 0) == 0;
    }
    return n;
  }

  FakeDriver driver;
  ShortCallLog calls{driver};
  FakeClock clock;
  RecordingHost host{&calls, &clock};
};

TEST_F(QuorrelCli, AnswersUsageHelpAndVersionWithoutTheDriver) {
  const struct {
    Strings words;
    int status;
    std::string firstOutput;
    std::string firstError;
  } cases[] = {
      {{"--help"}, EXIT_DONE, "usage:", ""},
      {{"--version"}, EXIT_DONE, "quorrel-cli 1.0", ""},
      {{"set", "B", "CBUS7=high"},
       EXIT_USAGE,
       "",
       "quorrel-cli: 'CBUS7=high': the pins are CBUS0, CBUS1, CBUS2 and CBUS3"},
      {{"set", "B", "--help"}, EXIT_DONE, "usage:", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.words));
    EXPECT_EQ(run(c.words), c.status);
    EXPECT_EQ(host.output.empty() ? "" : host.output[0], c.firstOutput);
    EXPECT_EQ(host.errors.empty() ? "" : host.errors[0], c.firstError);
    if (c.status == EXIT_USAGE) {
      EXPECT_EQ(host.errors, (Strings{c.firstError, "quorrel-cli: see quorrel-cli --help"}))
          << "the reason and where to read more, not the whole help";
    }
    EXPECT_EQ(host.loads, 0);
  }
  EXPECT_EQ(calls.calls(), Strings{});
}

// Texts from the driver and from the user that could break a line or pass for another: each line
// the console writes stays one line with no control in it, in code page 1252 and in UTF-8, JSON
// stays valid, and a description is still matched byte for byte.
TEST_F(QuorrelCli, NoTextOfTheDriversOrTheUsersCanBreakALine) {
  const std::string crlf = "Rig A\r\nRig B";
  const std::string escape = "Esc\x1B[2J\x7F";
  const std::string backslash = "\\xB8";
  // In 1252, 0x9D and 0x81 are C1 controls; 0x9B is a letter there.
  const std::string c1 = "C1\x9D[2J\x81\x9B";
  // In UTF-8, a right-to-left override, an isolate and CSI (U+009B).
  const std::string bidi =
      "Rig \xE2\x80\xAE"
      "A\xE2\x81\xA6"
      "B\xC2\x9B";
  const struct {
    const char* name;
    Strings words;
    Strings input;
    int status;
  } cases[] = {
      {"list", {"list"}, {}, EXIT_DONE},
      {"list --long", {"list", "--long"}, {}, EXIT_DONE},
      {"list --all --json", {"list", "--all", "--json"}, {}, EXIT_DONE},
      {"a description with CR LF, matched", {"read", crlf}, {}, EXIT_DONE},
      {"a description with CR LF, in JSON", {"read", crlf, "--json"}, {}, EXIT_DONE},
      {"a description with C1 controls, matched", {"read", c1}, {}, EXIT_DONE},
      {"a description with bidirectional controls, matched", {"read", bidi}, {}, EXIT_DONE},
      {"no board has the text", {"read", "Rig\nA\r\x1B"}, {}, EXIT_DEVICE_FAILED},
      {"no board has the serial", {"read", "--serial", "S\n1"}, {}, EXIT_DEVICE_FAILED},
      {"in JSON", {"read", "Rig\nA\r\x1B", "--json"}, {}, EXIT_DEVICE_FAILED},
      {"no board has the serial, quoted with its controls",
       {"read", "--serial", "\xE2\x80\xAEZ9\x9D"},
       {},
       EXIT_DEVICE_FAILED},
      {"a misplaced option's value", {"--serial", "S\r\n1", "read"}, {}, EXIT_USAGE},
      {"an unknown option", {"read", "B", "--x\ny"}, {}, EXIT_USAGE},
      {"session replies",
       {"session", escape},
       {"frob\x1B[2J", "set CBUS0=\\xB8", "\\", "DEL\x7F", "read"},
       EXIT_USAGE},
      {"session replies in JSON", {"session", escape, "--json"}, {"frob\x1B", "read"}, EXIT_USAGE},
      {"a session's ready line and its error, quoting controls",
       {"session", "--serial", "\xE2\x80\xAES1"},
       {"read", "frob\xC2\x9B"},
       EXIT_USAGE},
      {"the same in JSON",
       {"session", "--serial", "\xE2\x80\xAES1", "--json"},
       {"read", "frob\xC2\x9B"},
       EXIT_USAGE},
  };
  for (const bool utf8 : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(utf8 ? "UTF-8: " : "1252: ") + c.name);
      driver = FakeDriver();
      calls.forget();
      driver.attach({crlf, "C\r1", 0x0211});
      driver.attach({"", "E1", 0x0212});
      driver.attach({escape, "X1", 0x0213});
      driver.attach({backslash, "B1", 0x0214});
      driver.attach({c1, "C1\x9D", 0x0216});
      driver.attach({bidi, "\xE2\x80\xAES1", 0x0217});
      driver.attach({"Other\nkind", "O1", 0x0215, false, 7});
      driver.attachUnterminated('\x1B');
      host = RecordingHost(&calls, &clock);
      host.utf8CodePage = utf8;
      host.input = c.input;

      EXPECT_EQ(runQuorrelCli(c.words, host), c.status);

      ASSERT_FALSE(host.output.empty() && host.errors.empty());
      for (const Strings* lines : {&host.output, &host.errors}) {
        for (const std::string& line : *lines) {
          SCOPED_TRACE(line);
          // JSON, which may hold DEL, C1 and the bidirectional controls as they are, holds none.
          const bool json = lines == &host.output && c.words.back() == "--json";
          EXPECT_FALSE(holdsAControl(line, utf8 || json)) << "a control in a line";
          if (json) {
            EXPECT_TRUE(nlohmann::json::accept(line)) << "not JSON";
          }
          EXPECT_NE(line, "") << "a blank line";
        }
      }
    }
  }
  SCOPED_TRACE("shown as they were, but for the controls, each a '?'");
  // In 1252 the UTF-8 of the bidirectional controls is letters, but for a byte of U+2066.
  const std::string bidiIn1252 = std::string("Rig \xE2\x80\xAE") + "A\xE2?\xA6" + "B\xC2\x9B";
  EXPECT_EQ(run({"list"}), EXIT_DONE);
  EXPECT_EQ(host.output, (Strings{"\"\"", std::string(64, '?'), "\\xB8", "C1?[2J?\x9B", "Esc?[2J?",
                                  "Rig A??Rig B", bidiIn1252}))
      << "in 1252, only its five C1 bytes";
  host = RecordingHost(&calls, &clock);
  host.utf8CodePage = true;
  EXPECT_EQ(runQuorrelCli({"list"}, host), EXIT_DONE);
  EXPECT_EQ(host.output.back(), "Rig ?A?B?") << "in UTF-8, a character's bytes as one '?'";
  host = RecordingHost(&calls, &clock);
  host.utf8CodePage = true;
  EXPECT_EQ(runQuorrelCli({"list", "--all", "--json"}, host), EXIT_DONE);
  EXPECT_NE(host.output.back().find("\"Rig \\u202eA\\u2066B\\u009b\""), std::string::npos)
      << host.output.back();
  host = RecordingHost(&calls, &clock);
  host.input = {"set CBUS0=\\xB8"};
  EXPECT_EQ(runQuorrelCli({"session", backslash}, host), EXIT_USAGE);
  EXPECT_EQ(host.output.back(), "error: 'CBUS0=\\x5CxB8': the state must be high, low or in")
      << "a backslash is escaped, so that no text passes for an escaped byte";
  host = RecordingHost(&calls, &clock);
  host.input = {"DEL\x7F"};
  EXPECT_EQ(runQuorrelCli({"session", backslash}, host), EXIT_USAGE);
  EXPECT_EQ(host.output.back(), "error: unknown command 'DEL\\x7F'")
      << "a DEL is shown as the byte it is, as every control byte of a word";
}

// A session's error that quotes the name it was given, a description with a line break, is one
// line: the board under the name is now another.
TEST_F(QuorrelCli, ASessionsErrorQuotingAHostileDescriptionIsOneLine) {
  const std::string crlf = "Rig A\r\nRig B";
  driver.attach({crlf, "X1", 0x0211});
  driver.failGets(1);
  int listings = 0;
  driver.onEveryCall([&](const std::string& call) {
    if (call.rfind("copy-list", 0) != 0 || ++listings != 2) return;
    driver.detachAll();
    driver.attach({crlf, "Y1", 0x0212});
  });
  host = RecordingHost(&calls, &clock);
  host.input = {"read", "read"};

  EXPECT_EQ(runQuorrelCli({"session", crlf}, host), EXIT_DEVICE_FAILED);

  EXPECT_EQ(host.output.back(),
            "error: the board named \"Rig A??Rig B\" is now another one (serial Y1, not X1); the "
            "session's board is gone");
}

// A word Windows could only give the driver as a look-alike ("Omega rig" for "Ωmega rig") names
// no device: it is refused before the library is loaded, and named as it was typed.
TEST_F(QuorrelCli, AWordWithACharacterTheCodePageLacksIsRefusedBeforeAnythingIsLoaded) {
  driver.attach("Omega rig");
  const std::string refused =
      "\" holds a character that the driver cannot be given (it is not in this PC's ANSI code "
      "page)";
  const struct {
    std::vector<CommandWord> words;
    std::string error;
  } cases[] = {
      {{{"read"}, {"<U+03A9>mega rig", false}}, "the description \"<U+03A9>mega rig" + refused},
      {{{"set"}, {"--serial"}, {"A<U+221E>", false}, {"CBUS0=low"}},
       "the serial number \"A<U+221E>" + refused},
      {{{"session"}, {"<U+FF02>Omega rig<U+FF02>", false}, {"--release"}},
       "the description \"<U+FF02>Omega rig<U+FF02>" + refused},
      {{{"read"}, {"B"}, {"<U+FF33>", false}},
       "'<U+FF33>': the pins are CBUS0, CBUS1, CBUS2 and CBUS3"},
      {{{"list"}, {"--lon<U+0261>", false}}, "unknown option '--lon<U+0261>'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    host = RecordingHost(&driver, &clock);
    EXPECT_EQ(runQuorrelCliOn(c.words, host), EXIT_USAGE);
    EXPECT_EQ(host.errors,
              (Strings{"quorrel-cli: " + c.error, "quorrel-cli: see quorrel-cli --help"}));
    EXPECT_EQ(host.loads, 0);
  }
  EXPECT_EQ(calls.calls(), Strings{});
}

TEST_F(QuorrelCli, WithoutTheLibraryEndsWithStatusThreeAndSaysToRunItAgain) {
  for (const Strings& words : {Strings{"list"}, Strings{"read", "B"}}) {
    SCOPED_TRACE(words[0]);
    host = RecordingHost(nullptr, &clock);
    EXPECT_EQ(runQuorrelCli(words, host), EXIT_NO_LIBRARY);
    EXPECT_EQ(host.errors,
              Strings{"quorrel-cli: The driver library FTD2XX.dll could not be loaded. Install the "
                      "device driver and run quorrel-cli again."});
    EXPECT_EQ(host.output, Strings{});
  }
}

// --- timed writes

// Lets each driver call take `takes` microseconds, and notes when each write started.
class TimedCalls {
 public:
  TimedCalls(FakeDriver& driver, FakeClock& clock, std::int64_t takes) {
    driver.onEveryCall([this, &clock, takes](const std::string& call) {
      if (call.rfind("set-bit-mode", 0) == 0) writeStarts.push_back(clock.now());
      clock.pass(takes);
    });
  }
  // From the start of each write to the start of the next.
  std::vector<std::int64_t> gaps() const {
    std::vector<std::int64_t> between;
    for (std::size_t i = 1; i < writeStarts.size(); ++i)
      between.push_back(writeStarts[i] - writeStarts[i - 1]);
    return between;
  }
  std::vector<std::int64_t> writeStarts;
};

TEST_F(QuorrelCli, ASequenceIsOneOpenAndOneWritePerGroupEachItsWaitAfterTheLastReturned) {
  driver.attach({"Reset rig", "R1", 0x0213});
  const TimedCalls timed(driver, clock, 1500);  // every call takes 1.5 ms

  EXPECT_EQ(run({"set", "--serial", "R1", "CBUS0=low", "CBUS1=low", "100ms", "CBUS0=high",
                 "CBUS1=low", "3ms", "CBUS1=in"}),
            EXIT_DONE);

  EXPECT_EQ(host.errors, Strings{});
  EXPECT_EQ(calls.calls(), (Strings{"build-list", "copy-list", "open location 0x00000213",
                                    "set 0x30", "set 0x31", "set 0x00", "close"}));
  EXPECT_EQ(timed.gaps(), (std::vector<std::int64_t>{100000 + 1500, 3000 + 1500}))
      << "each wait counts from the end of the write before it, so no write that takes time "
         "can shorten the gap between two writes";
  EXPECT_EQ(clock.preciseWaits.size(), 2u) << "the gaps of a sequence are precise waits";
  EXPECT_EQ(clock.sleeps.size(), 0u);
}

TEST_F(QuorrelCli, AFailedWriteEndsTheSequenceAtOnce) {
  driver.attach("B");
  // The second write fails: its notice, the close, and nothing more is written or waited for.
  int writes = 0;
  driver.onEveryCall([&](const std::string& call) {
    if (call.rfind("set-bit-mode", 0) == 0 && ++writes == 2) driver.failSet();
  });

  EXPECT_EQ(run({"set", "B", "CBUS0=low", "10ms", "CBUS0=high", "10ms", "CBUS0=low"}),
            EXIT_DEVICE_FAILED);

  EXPECT_EQ(host.errors, Strings{WRITE_FAILED});
  EXPECT_EQ(masksSet(), (Strings{"0x10", "0x11"}));
  EXPECT_EQ(calls.calls().back(), "close");
  EXPECT_EQ(clock.preciseWaits.size(), 1u);
}

// --- wait

TEST_F(QuorrelCli, WaitReadsUntilThePinsComeOrTheTimeoutPasses) {
  constexpr std::int64_t MS = 1000;
  const struct {
    const char* name;
    Strings words;
    std::int64_t levelsComeAfter;  // the ready line rises this long after the first read
    int status;
    int reads;
    Strings output, errors;
  } cases[] = {
      {"there at once",
       {"wait", "B", "CBUS2=high", "--timeout", "5s"},
       0,
       EXIT_DONE,
       1,
       {"CBUS0=low CBUS1=high CBUS2=high CBUS3=low"},
       {}},
      {"there at the third read",
       {"wait", "B", "CBUS2=high", "CBUS0=low", "--timeout", "5s"},
       15 * MS,
       EXIT_DONE,
       3,
       {"CBUS0=low CBUS1=high CBUS2=high CBUS3=low"},
       {}},
      {"there at the limit itself, between two periods",
       {"wait", "B", "CBUS2=high", "--timeout", "25ms"},
       25 * MS,
       EXIT_DONE,
       4,
       {"CBUS0=low CBUS1=high CBUS2=high CBUS3=low"},
       {}},
      {"a moment too late",
       {"wait", "B", "CBUS2=high", "CBUS1=high", "CBUS3=high", "--timeout", "25ms"},
       25 * MS + 1,
       EXIT_TIMED_OUT,
       4,
       {"CBUS0=low CBUS1=high CBUS2=low CBUS3=low"},
       {"quorrel-cli: timed out after 25ms waiting for CBUS2=high CBUS3=high"}},
      {"never, in whole seconds",
       {"wait", "B", "CBUS2=high", "--timeout", "2s", "--every", "500ms"},
       -1,
       EXIT_TIMED_OUT,
       5,
       {"CBUS0=low CBUS1=high CBUS2=low CBUS3=low"},
       {"quorrel-cli: timed out after 2s waiting for CBUS2=high"}},
      {"no timeout: an hour later",
       {"wait", "B", "CBUS2=high", "--every", "1s"},
       std::int64_t{3600} * 1000 * MS,
       EXIT_DONE,
       3601,
       {"CBUS0=low CBUS1=high CBUS2=high CBUS3=low"},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    driver = FakeDriver();
    calls.forget();
    driver.attach("B");
    clock = FakeClock();
    std::int64_t firstRead = -1;
    driver.onEveryCall([&](const std::string& call) {
      if (call.rfind("get-bit-mode", 0) == 0 && firstRead < 0) firstRead = clock.now();
    });
    driver.readBack([&](std::uint8_t) -> std::uint8_t {
      const bool come = c.levelsComeAfter >= 0 && clock.now() - firstRead >= c.levelsComeAfter;
      return come ? 0x06 : 0x02;
    });

    EXPECT_EQ(run(c.words), c.status);

    EXPECT_EQ(host.output, c.output);
    EXPECT_EQ(host.errors, c.errors);
    EXPECT_EQ(callsOf("get"), c.reads);
    EXPECT_EQ(callsOf("open"), 1);
    EXPECT_EQ(callsOf("set"), 0) << "wait never writes";
    EXPECT_EQ(calls.calls().back(), "close");
    EXPECT_EQ(clock.preciseWaits.size(), 0u) << "a poll sleeps on the timer; it never spins";
  }
}

TEST_F(QuorrelCli, WaitReadsOnItsPeriodAndEndsAtAFailedRead) {
  driver.attach("B");
  driver.failGetAfter(3);

  EXPECT_EQ(run({"wait", "B", "CBUS3=high", "--every", "20ms"}), EXIT_DEVICE_FAILED);

  EXPECT_EQ(host.output, Strings{});
  EXPECT_EQ(host.errors, Strings{READ_FAILED});
  EXPECT_EQ(callsOf("get"), 4);
  EXPECT_EQ(clock.sleeps, (std::vector<std::int64_t>{1020000, 1040000, 1060000}));
  EXPECT_EQ(calls.calls().back(), "close");
}

// Every driver call takes 300 us; from the `at`-th read on (counting from 1), the pins read
// `state`.
void pinsFromRead(FakeDriver& driver, FakeClock& clock,
                  const std::vector<std::pair<int, std::uint8_t>>& at) {
  driver.setPinState(0x00);
  auto reads = std::make_shared<int>(0);
  driver.onEveryCall([&driver, &clock, reads, at](const std::string& call) {
    clock.pass(300);
    if (call.rfind("get-bit-mode", 0) != 0) return;
    ++*reads;
    for (const auto& change : at) {
      if (*reads == change.first) driver.setPinState(change.second);
    }
  });
}

// The times a wait gives are from its first read to the read that met it (or its last), each
// stamped when its call returned, in whole milliseconds rounded up: here the first read returns
// at F, the reads every 5 ms after it each take 0.3 ms, and CBUS2 comes at the third.
TEST_F(QuorrelCli, AWaitSaysWhenItsLevelsCameNeverSoonerThanTheyDid) {
  const struct {
    Strings words;
    int status;
    Strings output;
  } cases[] = {
      {{"wait", "B", "CBUS2=high", "--every", "5ms", "--time"},
       EXIT_DONE,
       {"CBUS0=low CBUS1=low CBUS2=high CBUS3=low after=11ms"}},  // 10.3 ms
      {{"wait", "B", "CBUS2=high", "--every", "5ms"},
       EXIT_DONE,
       {"CBUS0=low CBUS1=low CBUS2=high CBUS3=low"}},
      {{"wait", "B", "CBUS2=high", "--every", "5ms", "--json"},
       EXIT_DONE,
       {R"({"met":true,"levels":{"CBUS0":"low","CBUS1":"low","CBUS2":"high","CBUS3":"low"},)"
        R"("after_ms":11,"every_ms":5})"}},
      {{"wait", "B", "CBUS3=high", "--every", "5ms", "--timeout", "7ms", "--time"},
       EXIT_TIMED_OUT,
       {"CBUS0=low CBUS1=low CBUS2=high CBUS3=low after=8ms"}},  // its last read, at 7.3 ms
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.words));
    driver = FakeDriver();
    driver.attach("B");
    pinsFromRead(driver, clock, {{3, 0x04}});
    EXPECT_EQ(run(c.words), c.status);
    EXPECT_EQ(host.output, c.output);
  }
}

// In a session a wait also says how long after the session's last write (stamped before its
// driver call) the levels came. The first wait, before any write, meets them at its second read,
// 5.3 ms after its first; then the write of CBUS0 takes 0.3 ms, and the next wait's first read,
// 0.3 ms more, meets them at once.
TEST_F(QuorrelCli, AWaitInASessionSaysWhenItsLevelsCameAfterTheLastWrite) {
  driver.attach({"B", "S1", 0x0213});
  pinsFromRead(driver, clock, {{2, 0x04}});
  host = RecordingHost(&calls, &clock);
  host.input = {"wait CBUS2=high --every 5ms --time", "set CBUS0=low",
                "wait CBUS2=high --every 5ms --time"};

  EXPECT_EQ(runQuorrelCli({"session", "B"}, host), EXIT_DONE);

  EXPECT_EQ(
      host.output,
      (Strings{"ready\tS1\t0x0213\tfree\tB\tFT232R/FT245R",
               "ok CBUS0=low CBUS1=low CBUS2=high CBUS3=low after=6ms",  // no write yet
               "ok", "ok CBUS0=low CBUS1=low CBUS2=high CBUS3=low after=0ms since-write=1ms"}));
}

// watch: the first read, then each read that differs from the one before, with its time from the
// first read and the pins that changed; it ends at --for, at the --until levels, at a failed read
// or when a line cannot be written. Reads every 5 ms, each taking 0.3 ms: the n-th returns at
// 5 (n - 1) + 0.3 ms after the first. Each --until case has a --for as well, so that a watch
// that never sees its levels fails here instead of reading for ever.
TEST_F(QuorrelCli, WatchGivesEachChangeOnceWithItsTimeAndEndsAsAsked) {
  const Strings none{};
  const struct {
    const char* name;
    Strings words;  // after "watch B --every 5ms"
    std::vector<std::pair<int, std::uint8_t>> changes;
    Strings output;
    Strings errors;
    int status;
    int reads;
  } cases[] = {
      {"--for: every change once, two pins at once named together",
       {"--for", "20ms"},
       {{3, 0x02}, {4, 0x0B}},
       {"t=0ms CBUS0=low CBUS1=low CBUS2=low CBUS3=low",
        "t=11ms CBUS0=low CBUS1=high CBUS2=low CBUS3=low changed=CBUS1",
        "t=16ms CBUS0=high CBUS1=high CBUS2=low CBUS3=high changed=CBUS0,CBUS3"},
       none,
       EXIT_DONE,
       5},
      {"--until: that read given last",
       {"--until", "CBUS2=high", "--for", "10s"},
       {{2, 0x01}, {4, 0x05}},
       {"t=0ms CBUS0=low CBUS1=low CBUS2=low CBUS3=low",
        "t=6ms CBUS0=high CBUS1=low CBUS2=low CBUS3=low changed=CBUS0",
        "t=16ms CBUS0=high CBUS1=low CBUS2=high CBUS3=low changed=CBUS2"},
       none,
       EXIT_DONE,
       4},
      {"--until already met at the first read: that line alone",
       {"--until", "CBUS2=low", "CBUS3=low", "--for", "10s"},
       {},
       {"t=0ms CBUS0=low CBUS1=low CBUS2=low CBUS3=low"},
       none,
       EXIT_DONE,
       1},
      {"a read that fails ends it",
       {},
       {},
       {"t=0ms CBUS0=low CBUS1=low CBUS2=low CBUS3=low"},
       {READ_FAILED},
       EXIT_DEVICE_FAILED,
       3},
      {"--json: one object a line",
       {"--for", "5ms", "--json"},
       {{2, 0x01}},
       {R"({"t_ms":0,"levels":{"CBUS0":"low","CBUS1":"low","CBUS2":"low","CBUS3":"low"},)"
        R"("changed":[]})",
        R"({"t_ms":6,"levels":{"CBUS0":"high","CBUS1":"low","CBUS2":"low","CBUS3":"low"},)"
        R"("changed":["CBUS0"]})"},
       none,
       EXIT_DONE,
       2},
      {"an FT232H: its pins by their names, in text and JSON alike",
       {"--until", "ACBUS8=high", "--json", "--for", "10s"},
       {{2, 0x05}},
       {R"({"t_ms":0,"levels":{"ACBUS5":"low","ACBUS6":"low","ACBUS8":"low","ACBUS9":"low"},)"
        R"("changed":[]})",
        R"({"t_ms":6,"levels":{"ACBUS5":"high","ACBUS6":"low","ACBUS8":"high","ACBUS9":"low"},)"
        R"("changed":["ACBUS5","ACBUS8"]})"},
       none,
       EXIT_DONE,
       2},
      {"an FT232H in text",
       {"--for", "5ms"},
       {{2, 0x0C}},
       {"t=0ms ACBUS5=low ACBUS6=low ACBUS8=low ACBUS9=low",
        "t=6ms ACBUS5=low ACBUS6=low ACBUS8=high ACBUS9=high changed=ACBUS8,ACBUS9"},
       none,
       EXIT_DONE,
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    driver = FakeDriver();
    calls.forget();
    driver.attach("B", std::string(c.name).rfind("an FT232H", 0) == 0 ? 8 : 6);
    pinsFromRead(driver, clock, c.changes);
    if (std::string(c.name).rfind("a read that fails", 0) == 0) driver.failGetAfter(2);
    Strings words{"watch", "B", "--every", "5ms"};
    words.insert(words.end(), c.words.begin(), c.words.end());

    EXPECT_EQ(run(words), c.status);

    EXPECT_EQ(host.output, c.output);
    EXPECT_EQ(host.errors, c.errors);
    EXPECT_EQ(callsOf("get"), c.reads);
    EXPECT_EQ(callsOf("set"), 0) << "watch drives nothing";
    EXPECT_EQ(callsOf("open"), 1);
    EXPECT_EQ(calls.calls().back(), "close");
  }
}

// A watch that a program drives ends with it: at the end of its input, or when its lease runs
// out, at the next read's time, with the device closed; it takes no lines.
TEST_F(QuorrelCli, AWatchEndsWithTheProgramThatDrivesIt) {
  const struct {
    const char* name;
    Strings words;
    bool silent;  // the caller goes silent rather than closing the input
    int status;
    Strings errors;
  } cases[] = {
      {"--exit-on-eof: the end of input", {"--exit-on-eof"}, false, EXIT_DONE, {}},
      {"--lease: nothing for that long",
       {"--lease", "10s"},
       true,
       EXIT_DEVICE_FAILED,
       {"quorrel-cli: nothing came for 10s; the watch ended"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    driver = FakeDriver();
    calls.forget();
    driver.attach("B");
    host = RecordingHost(&calls, &clock);
    int reads = 0;
    driver.onEveryCall([&](const std::string& call) {
      if (call.rfind("get", 0) != 0 || ++reads != 3) return;
      (c.silent ? host.leaseEnded : host.callerGone) = true;
    });
    Strings words{"watch", "B", "--every", "5ms"};
    words.insert(words.end(), c.words.begin(), c.words.end());

    EXPECT_EQ(runQuorrelCli(words, host), c.status);

    EXPECT_TRUE(host.dropsInput) << "standard input read for its end only";
    EXPECT_EQ(host.stopsAtEndOfInput, !c.silent);
    EXPECT_EQ(host.leaseMs.has_value(), c.silent);
    EXPECT_EQ(host.errors, c.errors);
    EXPECT_EQ(callsOf("get"), 3) << "no read after the stop";
    EXPECT_EQ(calls.calls().back(), "close");
  }
}

TEST_F(QuorrelCli, AWatchWhoseReaderIsGoneEndsWithTheDeviceClosed) {
  driver.attach("B");
  host = RecordingHost(&calls, &clock);
  host.failOutput = true;
  EXPECT_EQ(runQuorrelCli({"watch", "B"}, host), EXIT_DEVICE_FAILED);
  EXPECT_EQ(host.errors, Strings{"quorrel-cli: could not write to standard output"});
  EXPECT_EQ(callsOf("get"), 1) << "noticed at the first line";
  EXPECT_EQ(calls.calls().back(), "close");
}

// --- check

// How each pin of a board answers, from the mask last set.
enum class Pin { FOLLOWS, HIGH, LOW, INVERTED };

std::uint8_t levelsOf(const Pin (&pins)[4], std::uint8_t mask) {
  std::uint8_t state = 0;
  for (int n = 0; n < 4; ++n) {
    const bool driven = mask & (0x10 << n);
    const bool high = driven ? (mask & (1 << n)) != 0 : true;  // an input reads its pull-up
    const bool level = pins[n] == Pin::FOLLOWS    ? high
                       : pins[n] == Pin::INVERTED ? !high
                                                  : pins[n] == Pin::HIGH;
    state |= level << n;
  }
  return state | 0xF0;  // bits 4-7 carry nothing a reader may use
}

TEST_F(QuorrelCli, CheckDrivesEachPinHighThenLowAndJudgesItsTwoReads) {
  const struct {
    Pin pins[4];
    const char* verdicts;
    int status;
  } cases[] = {
      {{Pin::FOLLOWS, Pin::FOLLOWS, Pin::FOLLOWS, Pin::FOLLOWS},
       "CBUS0=ok CBUS1=ok CBUS2=ok CBUS3=ok",
       EXIT_DONE},
      {{Pin::FOLLOWS, Pin::LOW, Pin::FOLLOWS, Pin::FOLLOWS},
       "CBUS0=ok CBUS1=stuck-low CBUS2=ok CBUS3=ok",
       EXIT_DEVICE_FAILED},
      {{Pin::HIGH, Pin::FOLLOWS, Pin::INVERTED, Pin::LOW},
       "CBUS0=stuck-high CBUS1=ok CBUS2=inverted CBUS3=stuck-low",
       EXIT_DEVICE_FAILED},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.verdicts);
    driver = FakeDriver();
    calls.forget();
    driver.attach("B");
    driver.readBack([&](std::uint8_t mask) { return levelsOf(c.pins, mask); });

    EXPECT_EQ(run({"check", "B", "--drive-pins"}), c.status);

    EXPECT_EQ(host.output, Strings{c.verdicts});
    EXPECT_EQ(host.errors, c.status == EXIT_DONE ? Strings{} : Strings{NOT_FOLLOWING});
    EXPECT_EQ(masksSet(),
              (Strings{"0x11", "0x10", "0x22", "0x20", "0x44", "0x40", "0x88", "0x80", "0x00"}));
    EXPECT_EQ(callsOf("get"), 8);
    EXPECT_EQ(callsOf("open"), 17) << "every step is a transaction of its own";
  }
}

TEST_F(QuorrelCli, CheckStopsAtTheFirstFailedCallAndStillLeavesEveryPinAnInput) {
  const struct {
    const char* name;
    void (*fault)(FakeDriver&);
    const char* notice;
    Strings masks;
  } cases[] = {
      {"a get in the middle fails",
       [](FakeDriver& d) { d.failGetAfter(3); },
       READ_FAILED,
       {"0x11", "0x10", "0x22", "0x20", "0x00"}},
      {"the first set fails", [](FakeDriver& d) { d.failSet(); }, WRITE_FAILED, {"0x11", "0x00"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    driver = FakeDriver();
    calls.forget();
    driver.attach("B");
    c.fault(driver);

    EXPECT_EQ(run({"check", "B", "--drive-pins"}), EXIT_DEVICE_FAILED);

    EXPECT_EQ(host.output, Strings{}) << "no verdict";
    EXPECT_EQ(host.errors, Strings{c.notice});
    EXPECT_EQ(masksSet(), c.masks);
    EXPECT_EQ(calls.calls().back(), "close");
  }
}

// Each step lists first and opens only its own board: a board swapped in under its name between
// two steps is never opened, nor is anything more written.
TEST_F(QuorrelCli, CheckDrivesOnlyItsOwnBoardWhenAnotherTakesItsNameBetweenSteps) {
  driver.attach({"B", "S1", 0x0213});
  int opens = 0;
  driver.onEveryCall([&](const std::string& call) {
    if (call.rfind("close", 0) != 0 || ++opens != 1) return;
    driver.detachAll();
    driver.attach({"B", "Y1", 0x0214});
  });

  EXPECT_EQ(run({"check", "B", "--drive-pins"}), EXIT_DEVICE_FAILED);

  EXPECT_EQ(calls.calls(), (Strings{"build-list", "copy-list", "build-list", "copy-list",
                                    "open location 0x00000213", "set 0x11", "close", "build-list",
                                    "copy-list", "build-list", "copy-list"}))
      << "the step, and the undo, find the stranger and open nothing";
  EXPECT_EQ(host.errors, Strings{"quorrel-cli: the board named \"B\" is now another one (serial "
                                 "Y1, not S1); the session's board is gone"});
}

// Every step opens the board by the key its listing proved: here its port, as its serial number
// is another device's too and the driver's open by it could take that one.
TEST_F(QuorrelCli, CheckOpensEachStepByTheKeyItsListingProved) {
  driver.attach({"B", "S1", 0x0213});
  driver.attach({"Other", "S1", 0x0214, false, 7});

  run({"check", "B", "--drive-pins"});

  EXPECT_EQ(callsOf("open location 0x00000213"), 17)
      << "every step by its location: 8 writes, 8 reads, the last";
  EXPECT_EQ(callsOf("build-list"), 18) << "the choice, then one listing before each open";
}

// --- what every command shares

TEST_F(QuorrelCli, AResultThatCannotBeWrittenIsAFailureToldOnceTheDeviceIsClosed) {
  for (const Strings& words : {Strings{"read", "B"}, Strings{"list"}, Strings{"check", "B"},
                               Strings{"wait", "B", "CBUS3=high", "--timeout", "20ms"}}) {
    SCOPED_TRACE(words[0]);
    driver = FakeDriver();
    calls.forget();
    driver.attach("B");
    host = RecordingHost(&driver, &clock);
    host.failOutput = true;

    EXPECT_EQ(runQuorrelCli(words, host), EXIT_DEVICE_FAILED) << "whatever the command's own";

    EXPECT_EQ(host.errors.back(), "quorrel-cli: could not write to standard output");
    EXPECT_EQ(callsOf("open"), callsOf("close"));
  }
}

TEST_F(QuorrelCli, AStopEndsEachCommandAfterTheCallUnderWayAndLeavesWhatItPromises) {
  const struct {
    const char* name;
    Strings words;
    const char* stopDuring;  // the call during which Ctrl+C comes
    int stopAt;              // its number among those calls
    Strings masks;
    int reads;
  } cases[] = {
      {"check: every pin is made an input again",
       {"check", "B", "--drive-pins"},
       "set-bit-mode",
       3,
       {"0x11", "0x10", "0x22", "0x00"},
       2},
      {"a sequence: nothing more is written",
       {"set", "B", "CBUS0=low", "1s", "CBUS0=high", "1s", "CBUS0=low"},
       "set-bit-mode",
       1,
       {"0x10"},
       0},
      {"wait: nothing more is read", {"wait", "B", "CBUS2=high"}, "get-bit-mode", 1, {}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    driver = FakeDriver();
    calls.forget();
    driver.attach("B");
    driver.setPinState(0x00);
    int seen = 0;
    driver.onEveryCall([&](const std::string& call) {
      if (call.rfind(c.stopDuring, 0) == 0 && ++seen == c.stopAt) host.stopped = true;
    });

    EXPECT_EQ(run(c.words), EXIT_INTERRUPTED);

    EXPECT_EQ(masksSet(), c.masks);
    EXPECT_EQ(callsOf("get"), c.reads);
    EXPECT_EQ(callsOf("open"), callsOf("close")) << "every open is closed";
    EXPECT_EQ(calls.calls().back(), "close");
  }
}

// --- check by the EEPROM

TEST_F(QuorrelCli, TheEepromCheckReadsEveryWordInOrderOnOneOpenAndNeverDrivesAPin) {
  driver.attach("B");

  EXPECT_EQ(run({"check", "B"}), EXIT_DONE);

  // The fake's own log, which names each word read: the calls in short do not.
  Strings expected{"build-list", "copy-list count=1", "open B flags=2"};
  for (int word = 0; word < 64; ++word) {
    expected.push_back("read-eeprom handle=1 word=" + std::to_string(word));
  }
  expected.emplace_back("close handle=1");
  EXPECT_EQ(driver.calls(), expected);
  EXPECT_EQ(host.output, Strings{"CBUS0=io CBUS1=io CBUS2=io CBUS3=io"});
}

TEST_F(QuorrelCli, TheEepromCheckEndsAtAFailedReadAndRefusesALibraryWithoutTheRead) {
  driver.attach("B");
  driver.failEepromReadAt(17);

  EXPECT_EQ(run({"check", "B"}), EXIT_DEVICE_FAILED);

  EXPECT_EQ(host.output, Strings{});
  EXPECT_EQ(
      host.errors,
      Strings{"quorrel-cli: could not read the EEPROM: the driver answered status 4 (I/O error); "
              "unplug the board and plug it back in"});
  EXPECT_EQ(callsOf("read-eeprom"), 18);
  EXPECT_EQ(calls.calls().back(), "close");

  driver = FakeDriver();
  calls.forget();
  driver.attach("B");
  driver.lackEepromRead();
  EXPECT_EQ(run({"check", "B"}), EXIT_DEVICE_FAILED);
  EXPECT_EQ(host.errors,
            Strings{"quorrel-cli: this FTD2XX.dll cannot read the EEPROM; use check --drive-pins"});
  EXPECT_EQ(calls.calls(), Strings{}) << "nothing listed, nothing opened";
  EXPECT_EQ(run({"read", "B"}), EXIT_DONE) << "every other command still works";
}

}  // namespace
