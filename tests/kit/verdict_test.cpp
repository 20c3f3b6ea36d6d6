/*
 * Checks the code that turns the record of one test program's run into counts, a trouble text and
 * report lines. Small helpers write GoogleTest-like output, and ran() wraps it in a ProgramRun
 * that was listed and started; the tests then change single fields to make a hang, a crash or a
 * program that never got going. kit::judge takes that record and gives the results that
 * progressLine, logMarkers and Totals with lastLine turn into text. A last table checks
 * waitsForEnter, which decides from console facts and needs no run.
 */
#include "tests/kit/verdict.h"

#include <gtest/gtest.h>

namespace {

using kit::ProgramRun;

// Has the form of a GoogleTest case listing: a suite line ends in a dot, its cases are indented by
// two spaces, and a parameter follows a #. It names four cases, the number that the rows built on
// ran() must add up to unless they replace the listing.
const char* const LISTING =
    "Running main() from gtest_main.cc\r\n"
    "Pins.\r\n"
    "  Encode\r\n"
    "  Decode\r\n"
    "Table/Cases.\r\n"
    "  Each/0  # GetParam() = 1\r\n"
    "  Each/1  # GetParam() = 2\r\n";

// The RUN line and the result line both carry the full name, since a result is matched to a listed
// case by that name.
std::string ok(const std::string& name) {
  return "[ RUN      ] " + name + "\r\n[       OK ] " + name + " (3 ms)\r\n";
}
// The reason stands on a line of its own between the two markers, so the result does not directly
// follow the RUN line.
std::string skipped(const std::string& name) {
  return "[ RUN      ] " + name + "\r\nskipped: a driver is installed\r\n[  SKIPPED ] " + name +
         " (0 ms)\r\n";
}
std::string failed(const std::string& name) {
  return "[ RUN      ] " + name + "\r\nfoo_test.cpp:12: Failure\r\n[  FAILED  ] " + name +
         " (1 ms)\r\n";
}

// Timeout and exception stay at their defaults; a test sets them afterwards. The limit of 900
// seconds is what the expected texts show as 15 minutes.
ProgramRun ran(const std::string& output, std::uint32_t status = 0) {
  ProgramRun run;
  run.listed = true;
  run.listing = LISTING;
  run.started = true;
  run.status = status;
  run.output = output;
  run.limitSeconds = 900;
  return run;
}

// Reports all four cases of LISTING, then the closing summary, whose PASSED line names no case and
// must not add to the count.
std::string allPass() {
  return ok("Pins.Encode") + ok("Pins.Decode") + ok("Table/Cases.Each/0") +
         ok("Table/Cases.Each/1") +
         "[==========] 4 tests from 2 test suites ran.\r\n[  PASSED  ] 4 tests.\r\n";
}

// The banner before the first suite must yield no case, and "Each/0  # GetParam() = 1" must come
// out as "Table/Cases.Each/0".
TEST(KitVerdict, ListsEveryCaseWithItsSuiteAndWithoutItsParameter) {
  EXPECT_EQ(kit::listedCases(LISTING),
            (std::vector<std::string>{"Pins.Encode", "Pins.Decode", "Table/Cases.Each/0",
                                      "Table/Cases.Each/1"}));
}

TEST(KitVerdict, CountsOnlyWhatEachCaseItselfReported) {
  ProgramRun listedOnly = ran("");
  listedOnly.started = false;
  // Pins.Decode has a RUN line but no result, which is how the trouble text can name the case that
  // hung. Encode passes; Decode and the two table cases that never began make the 3 failures.
  ProgramRun hung = ran(ok("Pins.Encode") + "[ RUN      ] Pins.Decode\r\n");
  hung.timedOut = true;
  // Every case has its result here, so no case can be named and the text says only that the
  // program was still running.
  ProgramRun hungAtTheEnd = ran(allPass());
  hungAtTheEnd.timedOut = true;
  // The output and status are the same as in the row without an exception. Only the exception
  // field changes the text from "ended with status" to "crashed with exception".
  ProgramRun crashed = ran(ok("Pins.Encode") + "[ RUN      ] Pins.Decode\r\n", 0xC0000005);
  crashed.exception = 0xC0000005;
  ProgramRun cannotStart;
  cannotStart.listingStart.startError = 2;
  ProgramRun listingFailed;
  // Filled by position, so a change to the order of the fields changes what these rows mean. Of
  // the output, the trouble text quotes just the line about the DLL and leaves out the banner and
  // the blank line.
  listingFailed.listingStart = {true, 0, false, 0, 1, "Running main()\r\nno FTD2XX.dll\r\n\r\n"};
  ProgramRun listsNothing;
  listsNothing.listingStart = {true, 0, false, 0, 0, ""};
  ProgramRun listingCrashed;
  listingCrashed.listingStart = {true, 0, false, 0xC0000005, 0xC0000005, ""};
  ProgramRun disabled =
      ran(ok("Pins.Encode") + ok("Pins.Decode") + "\r\n  YOU HAVE 1 DISABLED TEST\r\n");
  // The DISABLED_ prefix stands once on a case and once on a suite. Both cases count as skipped
  // though the output has no result for either, which gives 2 passed and 2 skipped.
  disabled.listing =
      "Pins.\r\n  Encode\r\n  Decode\r\n  DISABLED_Later\r\nDISABLED_Slow.\r\n  Run\r\n";
  // Where all four cases passed but the run ended badly, one pass is turned into a failure: 3
  // passed and 1 failed, not 4 and 1, so the sum stays at the number of cases. A program that
  // never got as far as a case counts as 1 failed.
  const struct {
    const char* name;
    ProgramRun run;
    int passed, skipped, failed;
    // Empty when the run itself went well. The text has no subject, because progressLine and
    // logMarkers put "it" in front.
    std::string trouble;
  } cases[] = {
      {"all pass", ran(allPass()), 4, 0, 0, ""},
      {"one case fails",
       ran(ok("Pins.Encode") + failed("Pins.Decode") + ok("Table/Cases.Each/0") +
               ok("Table/Cases.Each/1"),
           1),
       3, 0, 1, "ended with status 1"},
      {"a crash in the middle of a case: the cases after it never reported",
       ran(ok("Pins.Encode") + "[ RUN      ] Pins.Decode\r\n", 0xC0000005), 1, 0, 3,
       "ended with status 0xC0000005"},
      {"every case passed, then a status other than 0", ran(allPass(), 3), 3, 0, 1,
       "ended with status 3"},
      {"a crash, stopped by the runner as its debugger", crashed, 1, 0, 3,
       "crashed with exception c0000005 in Pins.Decode"},
      {"a program that cannot be started", cannotStart, 0, 0, 1,
       "could not be started (Windows error 2)"},
      {"a program that ends before it lists its cases", listingFailed, 0, 0, 1,
       "ended with status 1 before it listed its cases; it said \"no FTD2XX.dll\""},
      {"a program that lists no case", listsNothing, 0, 0, 1, "listed no cases; it said nothing"},
      {"a program that crashes while it lists", listingCrashed, 0, 0, 1,
       "crashed with exception c0000005 before it listed its cases"},
      {"listed, but the run would not start", listedOnly, 0, 0, 4, "could not be started"},
      {"a hang ended at the limit", hung, 1, 0, 3,
       "was still in Pins.Decode after 15 minutes (the --limit) and was ended"},
      {"a hang after the last case", hungAtTheEnd, 3, 0, 1,
       "was still running after 15 minutes (the --limit) and was ended"},
      {"cases listed but never reported, and status 0",
       ran(ok("Pins.Encode") + failed("Pins.Decode")), 1, 0, 3, "ended with status 0"},
      {"skipped cases",
       ran(ok("Pins.Encode") + skipped("Pins.Decode") + ok("Table/Cases.Each/0") +
           skipped("Table/Cases.Each/1")),
       2, 2, 0, ""},
      {"disabled cases are not run and not failures", disabled, 2, 2, 0, ""},
      {"a result line of a case it never listed counts for nothing",
       ran(allPass() + ok("Pins.Extra")), 4, 0, 0, ""},
      {"a case's name in other output is no result",
       ran(ok("Pins.Encode") + "Pins.Decode OK\r\n[       OK ] Pins.Decode\r\n"), 1, 0, 3,
       "ended with status 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const kit::ProgramResults results = kit::judge(c.run);
    EXPECT_EQ(results.passed, c.passed);
    EXPECT_EQ(results.skipped, c.skipped);
    EXPECT_EQ(results.failed, c.failed);
    EXPECT_EQ(results.trouble, c.trouble);
    // A program that listed nothing still counts 1 failure, which belongs to no case, so the sum
    // is checked only where there are cases.
    if (results.cases > 0) {
      EXPECT_EQ(results.passed + results.skipped + results.failed, results.cases);
    }
  }
}

TEST(KitVerdict, SaysTheFiguresInTheLastLineAndEachProgramsLine) {
  kit::Totals totals;
  // Encode passes, Decode fails and the disabled Later is skipped, hence 1 of 3 passed.
  ProgramRun disabled = ran(ok("Pins.Encode") + failed("Pins.Decode"), 1);
  disabled.listing = "Pins.\r\n  Encode\r\n  Decode\r\n  DISABLED_Later\r\n";
  const kit::ProgramResults some = kit::judge(disabled);
  EXPECT_EQ(kit::progressLine(2, 6, "the window's templates", some),
            "[2/6] the window's templates: 1 of 3 passed, 1 skipped (1 disabled), 1 failed; it "
            "ended with status 1");
  totals.add(some);
  totals.add(kit::judge(ran(allPass())));
  // 1 + 4 passed, 1 + 0 failed and 1 + 0 skipped.
  EXPECT_EQ(kit::lastLine(totals), "5 passed, 1 failed, 1 skipped");
  // The skipped figure is left out when it is 0, while passed and failed are shown even then.
  EXPECT_EQ(kit::lastLine({}), "0 passed, 0 failed");
  ProgramRun missing;
  missing.listingStart.startError = 2;
  const kit::ProgramResults notRun = kit::judge(missing);
  EXPECT_EQ(kit::progressLine(1, 6, "the device logic", notRun),
            "[1/6] the device logic: could not be run; it could not be started (Windows error 2)");
  EXPECT_EQ(kit::logMarkers("tests\\unit.exe", notRun),
            std::vector<std::string>{
                "[  FAILED  ] tests\\unit.exe: it could not be started (Windows error 2)"})
      << "the marker the last line's advice names";
  // A run without trouble leaves no marker at all.
  EXPECT_EQ(kit::logMarkers("tests\\unit.exe", kit::judge(ran(allPass()))),
            std::vector<std::string>{});

  // A program that reports only some of the cases it listed, and exits 0.
  ProgramRun partly = ran(ok("Kit.First"));
  // Three cases are listed and only First reports, so Second and Third are the ones that never
  // ran.
  partly.listing = "Kit.\r\n  First\r\n  Second\r\n  Third\r\n";
  const kit::ProgramResults unreported = kit::judge(partly);
  EXPECT_EQ(kit::progressLine(3, 6, "the kit", unreported),
            "[3/6] the kit: 1 of 3 passed, 2 failed; 2 cases never ran (Kit.Second, Kit.Third); "
            "it ended with status 0");
  // The program's own marker comes first, then one for each case that never ran, in listing order.
  // Each names the last case that did run, to show where the program stopped.
  EXPECT_EQ(kit::logMarkers("tests\\kit.exe", unreported),
            (std::vector<std::string>{
                "[  FAILED  ] tests\\kit.exe: it ended with status 0",
                "[  FAILED  ] Kit.Second: it never ran; the program ended with status 0 after "
                "Kit.First",
                "[  FAILED  ] Kit.Third: it never ran; the program ended with status 0 after "
                "Kit.First"}));
  // With no output there is no last case to name, so the wording changes to "before it ran any
  // case".
  ProgramRun nothingRan = partly;
  nothingRan.output = "";
  EXPECT_EQ(kit::logMarkers("tests\\kit.exe", kit::judge(nothingRan)).back(),
            "[  FAILED  ] Kit.Third: it never ran; the program ended with status 0 before it ran "
            "any case");

  ProgramRun hung = ran(ok("Pins.Encode") + "[ RUN      ] Pins.Decode\r\n");
  hung.timedOut = true;
  // A limit below a minute is told in seconds, where 900 became 15 minutes.
  hung.limitSeconds = 5;
  EXPECT_EQ(kit::progressLine(4, 6, "the kit", kit::judge(hung)),
            "[4/6] the kit: 1 of 4 passed, 3 failed; it was still in Pins.Decode after 5 seconds "
            "(the --limit) and was ended");
}

TEST(KitVerdict, KeepsTheWindowOpenOnlyInAConsoleOfItsOwn) {
  // The form Windows Explorer gives cmd.exe when a command script is double-clicked: /c, then the
  // script's path inside doubled quotes.
  const char* const doubleClicked = R"(C:\WINDOWS\system32\cmd.exe /c ""C:\kit\run-tests.cmd" ")";
  const char* const atAPrompt = R"("C:\WINDOWS\system32\cmd.exe" )";
  // The launch text alone does not decide: the double-clicked form also appears with three
  // processes, or with a parent on another console, and then there must be no wait. A sole process
  // on its console waits with no launch text, but not once its input is redirected.
  const struct {
    const char* name;
    const char* launch;
    int processes;
    bool console;
    bool parentShares;
    bool waits;
  } cases[] = {
      {"run-tests.cmd double-clicked", doubleClicked, 2, true, true, true},
      {"test-runner.exe double-clicked", "", 1, true, false, true},
      {"typed at a cmd prompt", atAPrompt, 2, true, true, false},
      {"typed in PowerShell, which starts cmd /c", doubleClicked, 3, true, true, false},
      {"a script's cmd in another console's window", doubleClicked, 3, true, true, false},
      {"standard input redirected (CI)", "", 1, false, false, false},
      {"a parent on another console", doubleClicked, 2, true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The arguments are not in the order of the table's columns: console comes before processes.
    EXPECT_EQ(kit::waitsForEnter(c.console, c.processes, c.parentShares, c.launch), c.waits);
  }
}

}  // namespace
