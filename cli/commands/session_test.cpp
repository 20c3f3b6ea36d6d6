/*
 * Runs whole sessions through runQuorrelCli against a fake driver, a fake clock and a recording
 * host, then compares the exit status, the lines written and the driver calls in their order. The
 * run returns only once the session has ended, so the input lines and the faults are set up before
 * it, and whatever must happen in the middle is done by a hook that the fake driver runs on its
 * calls. Hooks see the driver's long call names, such as set-bit-mode, while most expectations use
 * the short forms of ShortCallLog, such as "set 0x10". Scenarios that differ only in data are rows
 * of a table, each run on fresh fakes.
 */
#include "cli/commands/session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cli/framework/exit_status.h"
#include "cli/quorrel_cli.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_driver.h"
#include "tests/support/recording_host.h"
#include "tests/support/short_call_log.h"

namespace {

using Strings = std::vector<std::string>;

// Tab-separated: serial number, location, whether another program has the board open, description,
// chip. It comes before the first reply, so it heads the expected output wherever the board was
// opened.
const char* const READY = "ready\tS1\t0x0213\tfree\tB\tFT232R/FT245R";
// What the fake driver's failed read and write are answered with.
const char* const READ_FAILED =
    "error: Failed to read data from CBUS pins. The driver answered status 4 (I/O error); "
    "unplug the board and plug it back in";
// Replies on standard output start with "error: ", where lines on standard error start with
// "quorrel-cli: "; the tests keep the two streams apart.
const char* const WRITE_FAILED =
    "error: Failed to write data to CBUS pins. The driver answered status 4 (I/O error); "
    "unplug the board and plug it back in";
const char* const OPEN_FAILED =
    "error: could not open the device with the serial number \"S1\": the driver answered status "
    "4 (I/O error); unplug the board and plug it back in";
// A wait that runs out answers with "timeout: " rather than "error: ", and gives the levels of its
// last read. They are all low because the cases that use this text set the pin state to 0x00.
const char* const TIMED_OUT =
    "timeout: timed out after 20ms waiting for CBUS2=high; last read CBUS0=low CBUS1=low "
    "CBUS2=low CBUS3=low";

// One scripted session and all that it must produce. The rows are filled in by position, so a
// field added or moved here means changing every row.
struct SessionCase {
  const char* name;
  Strings words;  // after "session"
  Strings input;
  // Called after the loop has set the pin state to 0x05, so a case can replace that state as well
  // as arm failures.
  void (*fault)(FakeDriver& driver);  // before the session starts, or null
  // Lines read and replies share one list, which is what lets a case check their order and not
  // just their text.
  Strings output;                     // the ready line, each line read ("< line"), each reply
  // The listing and the open at the start are the same for every case and are checked apart, so
  // this begins with the fourth call.
  Strings calls;                      // in short, after the first listing and open
  // The status of the first reply that was not ok, whatever follows it: a timeout and then an
  // unknown command give EXIT_TIMED_OUT, not EXIT_USAGE.
  int status;
};

// For the cases in which nothing fails: the loop calls the fault function without testing it, so
// each row has to name one.
void none(FakeDriver&) {}

// A session's surroundings: board B (serial number S1, at 0x0213) attached, the driver's calls
// noted in short, a clock that moves only when slept on.
struct SessionRig {
  // Runs after the members below are built, so the driver exists by then. A test that needs a
  // second board under the same name attaches it itself.
  SessionRig() { driver.attach({"B", "S1", 0x0213}); }

  // The order of these members matters: the call log is built on the driver, and the host is given
  // the addresses of the log and the clock, so each must be declared after what it refers to.
  FakeDriver driver;
  FakeClock clock;
  ShortCallLog calls{driver};
  RecordingHost host{&calls, &clock};
};

// Each row is one session from its first word to its exit status. Rows that make the driver fail
// also show what the session remembers: only a write that worked counts as pins to restore, so
// after a failed "set CBUS0=low" the next "set CBUS1=low" writes 0x20, not 0x30, and a session
// that has only read reopens with no write at all.
TEST(Session, AnswersEachLineWithOneReplyBeforeReadingTheNext) {
  const Strings device{"B"};
  // In a set byte the high four bits make pins outputs and the low four give their levels, with
  // CBUS0 as the lowest bit of each half. In the first row CBUS3=high gives 0x88; CBUS0=low adds
  // output bit 0x10, giving 0x98; CBUS3=in clears 0x80 and 0x08 while CBUS1=low adds 0x20, leaving
  // 0x30. The timed row works the same way: 0x30, then 0x31 once CBUS0 is high, then 0x11 once
  // CBUS1 is an input.
  const SessionCase cases[] = {
      {"only the pins named change; before the first write the others are inputs",
       device,
       {"set CBUS3=high", "set CBUS0=low", "set CBUS3=in CBUS1=low"},
       none,
       {READY, "< set CBUS3=high", "ok", "< set CBUS0=low", "ok", "< set CBUS3=in CBUS1=low", "ok"},
       {"set 0x88", "set 0x98", "set 0x30", "close"},
       EXIT_DONE},
      {"a timed sequence changes the pins each group names",
       device,
       {"set CBUS0=low CBUS1=low 100ms CBUS0=high 5ms CBUS1=in"},
       none,
       {READY, "< set CBUS0=low CBUS1=low 100ms CBUS0=high 5ms CBUS1=in", "ok"},
       {"set 0x30", "set 0x31", "set 0x11", "close"},
       EXIT_DONE},
      {"blank lines and comments get no reply; CR LF is a line ending",
       device,
       {"", "   ", "# hold boot", "  # and more", "read\r"},
       none,
       {READY, "< ", "<    ", "< # hold boot", "<   # and more", "< read\r",
        "ok CBUS0=high CBUS1=low CBUS2=high CBUS3=low"},
       {"get", "close"},
       EXIT_DONE},
      {"bad lines are answered with the reason and reach no device",
       device,
       {"blink", "set CBUS9=high", "set", "sleep", "sleep 5min", "read now", "wait B CBUS2=high",
        "set --serial S1 CBUS0=low"},
       none,
       {READY, "< blink", "error: unknown command 'blink'", "< set CBUS9=high",
        "error: 'CBUS9=high': the pins are CBUS0, CBUS1, CBUS2 and CBUS3", "< set",
        "error: set needs a pin setting, such as CBUS0=low", "< sleep",
        "error: sleep needs one DURATION, such as 100ms", "< sleep 5min",
        "error: '5min' is not a DURATION; write a whole number of ms or s, from 1ms to 3600s",
        "< read now", "error: 'now': the pins are CBUS0, CBUS1, CBUS2 and CBUS3",
        "< wait B CBUS2=high", "error: 'B' is not a pin level; write CBUSn=high or CBUSn=low",
        "< set --serial S1 CBUS0=low", "error: '--serial' is not an option of set"},
       {"close"},
       EXIT_USAGE},
      {"a failed write closes the device; the next command opens it again, pins forgotten",
       device,
       {"set CBUS0=low", "set CBUS1=low", "read"},
       [](FakeDriver& d) { d.failSets(1); },
       {READY, "< set CBUS0=low", WRITE_FAILED, "< set CBUS1=low", "ok", "< read",
        "ok CBUS0=high CBUS1=low CBUS2=high CBUS3=low"},
       {"set 0x10 failed", "close", "build-list", "copy-list", "open location 0x00000213",
        "set 0x20", "get", "close"},
       EXIT_DEVICE_FAILED},
      {"--stop-on-error ends at the first reply that is not ok",
       {"B", "--stop-on-error"},
       {"set CBUS0=low", "bogus", "read"},
       none,
       {READY, "< set CBUS0=low", "ok", "< bogus", "error: unknown command 'bogus'"},
       {"set 0x10", "close"},
       EXIT_USAGE},
      {"quit answers, closes and reads no more",
       device,
       {"quit", "read"},
       none,
       {READY, "< quit", "ok"},
       {"close"},
       EXIT_DONE},
      {"end of input closes without a reply", device, {}, none, {READY}, {"close"}, EXIT_DONE},
      {"the first failure's status is the session's",
       device,
       {"wait CBUS2=high --timeout 20ms", "bogus"},
       [](FakeDriver& d) { d.setPinState(0x00); },
       {READY, "< wait CBUS2=high --timeout 20ms", TIMED_OUT, "< bogus",
        "error: unknown command 'bogus'"},
       {"get", "get", "get", "close"},
       EXIT_TIMED_OUT},
      {"a timed-out wait keeps the board: the next command neither lists nor opens",
       device,
       {"wait CBUS2=high --timeout 20ms", "read"},
       [](FakeDriver& d) { d.setPinState(0x00); },
       {READY, "< wait CBUS2=high --timeout 20ms", TIMED_OUT, "< read",
        "ok CBUS0=low CBUS1=low CBUS2=low CBUS3=low"},
       {"get", "get", "get", "get", "close"},
       EXIT_TIMED_OUT},
      {"a session that has only read reopens without writing",
       device,
       {"read", "read"},
       [](FakeDriver& d) { d.failGets(1); },
       {READY, "< read", READ_FAILED, "< read", "ok CBUS0=high CBUS1=low CBUS2=high CBUS3=low"},
       {"get failed", "close", "build-list", "copy-list", "open location 0x00000213", "get",
        "close"},
       EXIT_DEVICE_FAILED},
      {"a second failure is told in its own words",
       device,
       {"set CBUS0=low", "read"},
       [](FakeDriver& d) {
         // Both failures are armed at once but strike in different opens: the write fails and
         // closes the board, then the read reopens it and fails in its turn. No set stands between
         // the second open and the get, since no write had worked.
         d.failSets(1);
         d.failGet();
       },
       {READY, "< set CBUS0=low", WRITE_FAILED, "< read", READ_FAILED},
       {"set 0x10 failed", "close", "build-list", "copy-list", "open location 0x00000213",
        "get failed", "close"},
       EXIT_DEVICE_FAILED},
      {"wait reached and sleep",
       device,
       {"wait CBUS2=high CBUS1=low", "sleep 250ms"},
       none,
       {READY, "< wait CBUS2=high CBUS1=low", "ok CBUS0=high CBUS1=low CBUS2=high CBUS3=low",
        "< sleep 250ms", "ok"},
       {"get", "close"},
       EXIT_DONE},
  };
  for (const SessionCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Built anew for each row, so that armed failures, noted calls and clock time do not carry
    // over into the next one.
    SessionRig rig;
    // 0x05 is CBUS0 and CBUS2 high, the levels most successful reads in the table report. It has
    // to come before the fault, which may set another state.
    rig.driver.setPinState(0x05);
    c.fault(rig.driver);
    rig.host.input = c.input;
    // Puts each line read into the output as "< line". A session that read ahead would show two
    // such lines before the first one's reply and fail the comparison.
    rig.host.echoInput = true;
    Strings words{"session"};
    words.insert(words.end(), c.words.begin(), c.words.end());

    EXPECT_EQ(runQuorrelCli(words, rig.host), c.status);

    EXPECT_EQ(rig.host.output, c.output);
    // Holds for the rows that reopen the board too: the note about pins set again belongs to a
    // restoring write, and no row here has a successful write to restore.
    EXPECT_EQ(rig.host.errors, Strings{});
    const Strings& made = rig.calls.calls();
    // Without three calls the iterators below would run past the end of the list. ASSERT leaves
    // the whole test, so later rows are not run after such a failure.
    ASSERT_GE(made.size(), 3u);
    EXPECT_EQ(Strings(made.begin(), made.begin() + 3),
              (Strings{"build-list", "copy-list", "open location 0x00000213"}));
    EXPECT_EQ(Strings(made.begin() + 3, made.end()), c.calls);
  }
}

// Four lines, three opens. The set works (0x10), the first read fails and closes the board, the
// second read reopens it but the restoring write fails and is its reply, and the third read
// reopens it again, restores 0x10 and answers. The pins to restore must therefore outlive a failed
// restore.
TEST(Session, AFailedRestoringWriteAfterAReopenIsAFailureAndTheNextCommandListsAndOpensAgain) {
  SessionRig rig;
  rig.host.input = {"set CBUS0=low", "read", "read", "read"};
  rig.driver.failGets(1);
  // The write after the second open, the one that restores the pins, fails.
  int opens = 0;
  rig.driver.onEveryCall([&](const std::string& call) {
    // rfind with position 0 matches only at the start of the text, so this is a prefix test. The
    // count goes up for opens alone, as && stops at any other call; arming at the second open
    // leaves the first command's write alone and hits the restoring one.
    if (call.rfind("open", 0) == 0 && ++opens == 2) rig.driver.failSets(1);
  });

  EXPECT_EQ(runQuorrelCli({"session", "B"}, rig.host), EXIT_DEVICE_FAILED);

  EXPECT_EQ(rig.host.output, (Strings{READY, "ok", READ_FAILED, WRITE_FAILED,
                                      "ok CBUS0=low CBUS1=low CBUS2=low CBUS3=low"}));
  // One note for two reopens: the one whose restoring write failed must not claim that the pins
  // were set again.
  EXPECT_EQ(rig.host.errors,
            Strings{"quorrel-cli: the device was reopened; its pins were set again as before"})
      << "only once the pins were set again";
  EXPECT_EQ(rig.calls.calls(),
            (Strings{"build-list", "copy-list", "open location 0x00000213", "set 0x10",
                     "get failed", "close", "build-list", "copy-list", "open location 0x00000213",
                     "set 0x10 failed", "close", "build-list", "copy-list",
                     "open location 0x00000213", "set 0x10", "get", "close"}))
      << "reopened by its serial number, so that no other board can take its place";
}

TEST(Session, InJsonTheReplyOfTheCommandBeforeWhichTheBoardWasReopenedSaysSo) {
  SessionRig rig;
  rig.host.input = {"set CBUS0=low", "read", "read", "read"};
  rig.driver.failGets(1);

  EXPECT_EQ(runQuorrelCli({"session", "B", "--json"}, rig.host), EXIT_DEVICE_FAILED);

  const std::string levels =
      R"("levels":{"CBUS0":"low","CBUS1":"low","CBUS2":"low","CBUS3":"low"})";
  const std::string failed =
      R"({"ok":false,"status":1,"error":"Failed to read data from CBUS pins. The driver )"
      R"(answered status 4 (I/O error); unplug the board and plug it back in","line":2})";
  const std::string ready =
      R"({"ready":{"description":"B","serial":"S1","location":"0x0213","in_use":false,"type":6,)"
      R"("chip":"FT232R/FT245R","pins":["CBUS0","CBUS1","CBUS2","CBUS3"]}})";
  EXPECT_EQ(rig.host.output,
            (Strings{ready, R"({"ok":true,"line":1})", failed,
                     R"({"ok":true,)" + levels +
                         R"(,"reopened":true,"type":6,"serial":"S1","location":"0x0213","line":3})",
                     R"({"ok":true,)" + levels + R"(,"line":4})"}));
  // The note goes to standard error in JSON mode as well, in the same plain words, beside the
  // "reopened" field.
  EXPECT_EQ(rig.host.errors,
            Strings{"quorrel-cli: the device was reopened; its pins were set again as before"});
}

// A board pulled out while the session holds it, and another plugged in under its name: the
// session drives only its own board, known by its serial number (else its location), and takes
// it again once it is back.
TEST(Session, AReopenTakesOnlyTheSessionsOwnBoardNeverAnotherUnderItsName) {
  const struct {
    const char* name = nullptr;
    FakeDevice own;
    FakeDevice stranger;
    const char* ready = nullptr;
    const char* refusal = nullptr;
    const char* reopen = nullptr;
  } cases[] = {
      {"known by its serial number",
       {"B", "S1", 0x0213},
       {"B", "Y1", 0x0214},
       READY,
       "error: the board named \"B\" is now another one (serial Y1, not S1); the session's "
       "board is gone",
       "open location 0x00000213"},
      {"known by its location, having no serial number",
       {"B", "", 0x0213},
       {"B", "", 0x0214},
       "ready\t-\t0x0213\tfree\tB\tFT232R/FT245R",
       "error: the board named \"B\" is now another one (location 0x0214, not 0x0213); the "
       "session's board is gone",
       "open location 0x00000213"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Built by hand because SessionRig attaches a board with the serial number S1, and the second
    // row needs one that has none.
    FakeDriver driver;
    driver.attach(c.own);
    FakeClock clock;
    ShortCallLog calls{driver};
    RecordingHost host{&calls, &clock};
    host.input = {"set CBUS0=low", "read", "read", "set CBUS1=low", "read"};
    driver.failGets(1);
    // The stranger is there for the second and third listings; the session's board is back for
    // the fourth.
    int listings = 0;
    // The boards are exchanged as the list is copied, and the change must already count for that
    // listing: the refusal is expected from the second one on. The third listing changes nothing,
    // so the stranger is met twice.
    driver.onEveryCall([&](const std::string& call) {
      if (call.rfind("copy-list", 0) != 0) return;
      ++listings;
      if (listings == 2 || listings == 4) driver.detachAll();
      if (listings == 2) driver.attach(c.stranger);
      if (listings == 4) driver.attach(c.own);
    });

    EXPECT_EQ(runQuorrelCli({"session", "B"}, host), EXIT_DEVICE_FAILED);

    EXPECT_EQ(host.output, (Strings{c.ready, "ok", READ_FAILED, c.refusal, c.refusal,
                                    "ok CBUS0=low CBUS1=low CBUS2=low CBUS3=low"}));
    EXPECT_EQ(calls.calls(),
              (Strings{"build-list", "copy-list", "open location 0x00000213", "set 0x10",
                       "get failed", "close", "build-list", "copy-list", "build-list", "copy-list",
                       "build-list", "copy-list", c.reopen, "set 0x10", "get", "close"}))
        << "nothing opened or written while another board has the name";
  }
}

// Starts with --serial where most tests here name the board by its description. The first read
// fails on the open board; the other two never reach a read, because their opens fail.
TEST(Session, AReopenThatFailsIsAnsweredAndTheNextCommandTriesAgain) {
  SessionRig rig;
  rig.host.input = {"read", "read", "read"};
  // Every read fails, and so does the second open: each command after a failure lists and
  // opens again.
  rig.driver.failGetAfter(0);
  int opens = 0;
  rig.driver.onEveryCall([&](const std::string& call) {
    if (call.rfind("open", 0) != 0) return;
    ++opens;
    // Armed only at the second open, since the session could not start if the first one failed.
    // The failure lasts: the third open is expected to fail too.
    if (opens == 2) rig.driver.failOpen();
  });
  EXPECT_EQ(runQuorrelCli({"session", "--serial", "S1"}, rig.host), EXIT_DEVICE_FAILED);
  EXPECT_EQ(rig.host.output, (Strings{"ready\tS1\t0x0213\tfree\tB\tFT232R/FT245R", READ_FAILED,
                                      OPEN_FAILED, OPEN_FAILED}));
  EXPECT_EQ(opens, 3) << "each command after the failure tries again";
  // Three listings, one at the start and one for each of the two reopens. Going back to an earlier
  // choice after a failed open would give fewer.
  const Strings& made = rig.calls.calls();
  EXPECT_EQ(std::count(made.begin(), made.end(), "build-list"), 3)
      << "a failed open keeps no choice";
}

// Two boards share the description, so the name does not settle on one and the session ends with
// status 1, without a ready line.
TEST(Session, ASessionIsRefusedLikeEveryCommandBeforeAnythingIsRead) {
  SessionRig rig;
  rig.driver.attach({"B", "S2", 0x0214});
  rig.host.input = {"read"};

  EXPECT_EQ(runQuorrelCli({"session", "B"}, rig.host), EXIT_DEVICE_FAILED);

  EXPECT_EQ(rig.host.output, Strings{});
  // Only the first line is compared; it ends in a colon.
  EXPECT_EQ(rig.host.errors.front(),
            "quorrel-cli: 2 attached devices have the description \"B\"; name one with --serial "
            "or --location:");
  // The host takes lines out of its input as they are read, so what is left shows what the session
  // never read.
  EXPECT_EQ(rig.host.input, Strings{"read"}) << "nothing was read";
}

// The stop is raised from inside the driver call of the first write. That write is still noted as
// made, the second line's 0x11 never is, and the close comes last.
TEST(Session, AStopEndsItAfterTheCommandUnderWayWithTheDeviceClosed) {
  SessionRig rig;
  rig.host.input = {"set CBUS0=low", "set CBUS0=high"};
  rig.driver.onEveryCall([&](const std::string& call) {
    if (call.rfind("set-bit-mode", 0) == 0) rig.host.stopped = true;
  });

  EXPECT_EQ(runQuorrelCli({"session", "B"}, rig.host), EXIT_INTERRUPTED);

  // This is the driver's own log, in its long form, which shows the handle that the short log
  // leaves out.
  EXPECT_EQ(rig.driver.calls().back(), "close handle=1");
  EXPECT_EQ(rig.calls.calls(),
            (Strings{"build-list", "copy-list", "open location 0x00000213", "set 0x10", "close"}));
}

// The output fails from the start, so the ready line is already lost. Neither command reaches the
// driver, yet the board that was opened is still closed.
TEST(Session, EndsOnceAReplyCannotBeWrittenAndReadsNoMore) {
  SessionRig rig;
  rig.host.input = {"read", "set CBUS0=low"};
  rig.host.failOutput = true;

  EXPECT_EQ(runQuorrelCli({"session", "B"}, rig.host), EXIT_DEVICE_FAILED);

  EXPECT_EQ(rig.host.input, (Strings{"read", "set CBUS0=low"}))
      << "nothing read after the ready line";
  EXPECT_EQ(rig.host.errors, Strings{"quorrel-cli: could not write to standard output"});
  EXPECT_EQ(rig.calls.calls(),
            (Strings{"build-list", "copy-list", "open location 0x00000213", "close"}));
}

// --release: whatever ends the session, one write making every pin an input, then the close;
// none when the device failed and may be gone.
TEST(Session, ReleaseMakesEveryPinAnInputHoweverTheSessionEnds) {
  const struct {
    const char* name;
    Strings words;  // after "session B --release"
    Strings input;
    // Null when the row needs no set-up; the loop tests for it. The hooks keep a reference to the
    // host, which lives in the same rig as the driver and so is there for the whole run.
    void (*during)(RecordingHost& host, FakeDriver& driver);  // set up before the run
    Strings calls;                                            // after the listing and the open
    int status;
  } cases[] = {
      {"quit",
       {},
       {"set CBUS0=low", "quit"},
       nullptr,
       {"set 0x10", "set 0x00", "close"},
       EXIT_DONE},
      {"the end of input",
       {},
       {"set CBUS0=low"},
       nullptr,
       {"set 0x10", "set 0x00", "close"},
       EXIT_DONE},
      {"--stop-on-error",
       {"--stop-on-error"},
       {"set CBUS0=low", "bogus", "read"},
       nullptr,
       {"set 0x10", "set 0x00", "close"},
       EXIT_USAGE},
      {"--exit-on-eof, the caller gone in the middle of a wait",
       {"--exit-on-eof"},
       {"set CBUS0=low", "wait CBUS2=high"},
       [](RecordingHost& host, FakeDriver& driver) {
         // Keeps CBUS2 low, so the wait for high cannot be met and, having no timeout in its
         // words, can be ended only by the caller going away.
         driver.setPinState(0x00);
         driver.onEveryCall([&host](const std::string& call) {
           if (call.rfind("get-bit-mode", 0) == 0) host.callerGone = true;
         });
       },
       {"set 0x10", "get", "set 0x00", "close"},
       EXIT_DEVICE_FAILED},
      {"Ctrl+C",
       {},
       {"set CBUS0=low", "set CBUS1=low"},
       [](RecordingHost& host, FakeDriver& driver) {
         driver.onEveryCall([&host](const std::string& call) {
           // Raised during the first write, so the second line is not run. The releasing write is
           // still made after the stop, and raising the flag again there changes nothing.
           if (call.rfind("set-bit-mode", 0) == 0) host.stopped = true;
         });
       },
       {"set 0x10", "set 0x00", "close"},
       EXIT_INTERRUPTED},
      {"a reply that cannot be written",
       {},
       {"set CBUS0=low", "read"},
       [](RecordingHost& host, FakeDriver&) { host.failOutput = true; },
       {"set 0x00", "close"},
       EXIT_DEVICE_FAILED},
      {"after a wait that timed out, the board still held",
       {},
       {"set CBUS0=low", "wait CBUS2=high --timeout 20ms"},
       [](RecordingHost&, FakeDriver& driver) { driver.setPinState(0x00); },
       {"set 0x10", "get", "get", "get", "set 0x00", "close"},
       EXIT_TIMED_OUT},
      {"not after a failed call: the device may be gone",
       {},
       {"set CBUS0=low", "read"},
       [](RecordingHost&, FakeDriver& driver) { driver.failGet(); },
       {"set 0x10", "get failed", "close"},
       EXIT_DEVICE_FAILED},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SessionRig rig;
    rig.host.input = c.input;
    if (c.during) c.during(rig.host, rig.driver);
    Strings words{"session", "B", "--release"};
    words.insert(words.end(), c.words.begin(), c.words.end());

    EXPECT_EQ(runQuorrelCli(words, rig.host), c.status);

    const Strings& made = rig.calls.calls();
    ASSERT_GE(made.size(), 3u);
    EXPECT_EQ(Strings(made.begin() + 3, made.end()), c.calls);
  }
}

// --lease: the session ends when nothing has come for the lease, in the middle of a command too,
// as --exit-on-eof ends it at the end of input; once the input has ended, the lease is over and
// the end of input does what it does without it.
TEST(Session, ALeaseThatRunsOutEndsItAsTheEndOfInputDoesWithExitOnEof) {
  const struct {
    const char* name;
    Strings words;  // after "session B --release"
    Strings input;
    Strings calls;  // after the listing and the open
    Strings errors;
    // Counts gets from 1, so 0 matches none and the lease does not run out in that row. With 2,
    // the wait reads twice and then ends without a reply, leaving "read" unrun.
    int leaseEndsAtGet;  // the get during which the lease runs out; -1 once the lines run out
    int status;
  } cases[] = {
      {"while it waits for the next line: the replies' status",
       {"--lease", "10s"},
       {"set CBUS0=low"},
       {"set 0x10", "set 0x00", "close"},
       {"quorrel-cli: nothing came for 10s; the session ended"},
       -1,
       EXIT_DONE},
      {"the input ends before the lease runs out: as without it",
       {"--lease", "10s"},
       {"set CBUS0=low", "read"},
       {"set 0x10", "get", "set 0x00", "close"},
       {},
       0,
       EXIT_DONE},
      {"in the middle of a wait: no reply, status 1",
       {"--lease", "10s"},
       {"set CBUS0=low", "wait CBUS2=high", "read"},
       {"set 0x10", "get", "get", "set 0x00", "close"},
       {"quorrel-cli: nothing came for 10s; the session ended"},
       2,
       EXIT_DEVICE_FAILED},
      {"after a reply that was not ok: that reply's status",
       {"--lease", "2S"},
       {"bogus", "wait CBUS2=high"},
       {"get", "set 0x00", "close"},
       {"quorrel-cli: nothing came for 2S; the session ended"},
       1,
       EXIT_USAGE},
      {"with --exit-on-eof too, the end of input first: the same status as a lease's cut",
       {"--lease", "10s", "--exit-on-eof"},
       {"set CBUS0=low", "wait CBUS2=high"},
       {"set 0x10", "get", "set 0x00", "close"},
       {},
       0,
       EXIT_DEVICE_FAILED},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SessionRig rig;
    rig.driver.setPinState(0x00);
    rig.host.input = c.input;
    // For a negative value the input stays open but silent after its last line, so the lease can
    // run out while the session waits for the next one. In the other rows the input simply ends.
    rig.host.silentAtEnd = c.leaseEndsAtGet < 0;
    int gets = 0;
    rig.driver.onEveryCall([&](const std::string& call) {
      if (call.rfind("get-bit-mode", 0) != 0) return;
      ++gets;
      if (gets == c.leaseEndsAtGet) rig.host.leaseEnded = true;
      // With --exit-on-eof, the caller's end comes with the first read of the wait.
      if (gets == 1 && c.words.size() > 2) rig.host.callerGone = rig.host.stopsAtEndOfInput;
    });
    Strings words{"session", "B", "--release"};
    words.insert(words.end(), c.words.begin(), c.words.end());

    EXPECT_EQ(runQuorrelCli(words, rig.host), c.status);

    // The unit is read in either case: "2S" is 2000 ms. The line on standard error still repeats
    // the lease as it was typed.
    EXPECT_EQ(rig.host.leaseMs, std::optional<std::uint32_t>(c.words[1] == "2S" ? 2000 : 10000));
    const Strings& made = rig.calls.calls();
    ASSERT_GE(made.size(), 3u);
    EXPECT_EQ(Strings(made.begin() + 3, made.end()), c.calls);
    EXPECT_EQ(rig.host.errors, c.errors);
  }
}

// The same input with and without the option. With it, the third read ends the wait: two output
// lines, "read" left unread, status 1. Without it the wait runs its full second on the fake clock
// and times out, and "read" is answered: four output lines, no input left, the timeout's status.
TEST(Session, WithExitOnEofTheEndOfInputEndsACommandWithNoReply) {
  for (const bool exitOnEof : {true, false}) {
    SCOPED_TRACE(exitOnEof ? "--exit-on-eof" : "without it");
    SessionRig rig;
    rig.driver.setPinState(0x00);
    rig.host.input = {"set CBUS0=low", "wait CBUS2=high --timeout 1s", "read"};
    // The caller's end of the pipes closes while the wait polls; the lines after it were sent.
    int gets = 0;
    rig.driver.onEveryCall([&](const std::string& call) {
      if (call.rfind("get-bit-mode", 0) == 0 && ++gets == 3) {
        // Stays false when the session was not started with --exit-on-eof, so the same hook serves
        // both runs.
        rig.host.callerGone = rig.host.stopsAtEndOfInput;
      }
    });
    Strings words{"session", "B"};
    if (exitOnEof) words.emplace_back("--exit-on-eof");

    EXPECT_EQ(runQuorrelCli(words, rig.host), exitOnEof ? EXIT_DEVICE_FAILED : EXIT_TIMED_OUT)
        << "a command cut short by the end of input ends the session with 1";

    EXPECT_EQ(rig.host.output.size(), exitOnEof ? 2u : 4u) << "the ready line and the replies";
    EXPECT_EQ(rig.host.input.size(), exitOnEof ? 1u : 0u) << "a line not begun is not run";
    // The last call is a close in both runs, whatever handle follows the word.
    EXPECT_EQ(rig.driver.calls().back().rfind("close", 0), 0u);
  }
}

}  // namespace
