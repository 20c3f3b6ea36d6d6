// The test kit's verdict, portable so that it is tested on every kind of program output: what a
// test program's listing (--gtest_list_tests) holds, how its run ended for each case, and the
// figures the runner prints. A case counts as passed or skipped only when its own result line
// says so; every other case it listed counts as failed (it failed, or was never reached because
// the program crashed, hung or could not start), except cases the listing marks DISABLED_,
// which are never run and are shown as skipped. A program that ends with a status other than 0
// after reporting every case done has failed all the same. The Windows runner only starts the
// programs and reads their output.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kit {

// Every case of a listing, as "Suite.Case", in its order.
std::vector<std::string> listedCases(const std::string& listing);

bool isDisabled(const std::string& testCase);

// How one start of a program went, as the runner saw it: its listing (--gtest_list_tests) or its
// run.
struct Start {
  bool started = false;
  unsigned long startError = 0;  // Windows' error, when it could not be started
  bool timedOut = false;         // ended at the time limit
  std::uint32_t exception = 0;   // the code of an exception nothing in it handled, which ended it
  std::uint32_t status = 0;      // its exit status, when it ended by itself
  std::string output{};
};

// How one program's listing and run went.
struct ProgramRun {
  bool listed = false;  // the listing ran and ended with status 0
  std::string listing{};
  Start listingStart{};
  bool started = false;   // the run itself started
  bool timedOut = false;  // ended at the time limit
  std::uint32_t exception = 0;
  std::uint32_t status = 0;  // its exit status, when it ended by itself
  std::string output{};
  unsigned long limitSeconds = 0;  // the time limit it ran under
};

struct ProgramResults {
  int cases = 0;  // as listed; 0 when nothing could be listed
  int passed = 0;
  int skipped = 0;  // the cases the program skipped, and those it holds disabled
  int disabled = 0;
  int failed = 0;
  // Why failures were counted beyond the cases themselves, after "it": "could not be started
  // (Windows error 2)", "ended with status 1 before it listed its cases", "listed no cases",
  // "crashed with exception c0000005 in Suite.Case", "ended with status 3", "was still in
  // Suite.Case after 15 minutes (the --limit) and was ended"; empty when there is none.
  std::string trouble{};
  // The cases it listed but never began, in the listing's order, when it ended by itself, and
  // the last case it reported before it ended (empty when none).
  std::vector<std::string> neverRan{};
  std::string lastReported{};
};

// passed + skipped + failed is the number of cases listed, or 1 (a failure) for a program that
// could not be listed.
ProgramResults judge(const ProgramRun& run);

struct Totals {
  int passed = 0;
  int skipped = 0;
  int failed = 0;
  void add(const ProgramResults& results);
};

// "N passed, M failed", then ", K skipped" when some were.
std::string lastLine(const Totals& totals);

// The log's lines for a program whose trouble counted failures, with the marker the verdict's
// advice names: "[  FAILED  ] tests\\x.exe: it could not be started (Windows error 2)", and one
// for each case it never ran: "[  FAILED  ] Kit.Second: it never ran; the program ended with
// status 0 after Kit.First". None when there is no trouble.
std::vector<std::string> logMarkers(const std::string& program, const ProgramResults& results);

// The case a program was in: the last that began and did not end; empty when none.
std::string caseUnderWay(const std::string& output);

// "15 minutes", "1 minute", "90 seconds": a time limit as a user reads it.
std::string limitText(unsigned long seconds);

// The runner's line of progress for one program: "[2/6] what: 7 of 7 passed, 1 skipped".
std::string progressLine(int number, int of, const std::string& what,
                         const ProgramResults& results);

// Whether the runner should keep its window open for the user to read it: only in a console of
// its own, as a double-click gives one. `processes` is how many processes share the console;
// `parentShares` whether the runner's parent is one of them; `launch` the command line that
// started that parent's cmd (run-tests.cmd passes it on), which holds "/c" when Explorer or a
// shortcut started the script, and not when it was typed at a cmd prompt.
bool waitsForEnter(bool inputIsConsole, int processes, bool parentShares,
                   const std::string& launch);

}  // namespace kit
