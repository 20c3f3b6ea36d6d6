/*
 * Runs a table of command lines through the parser and compares the kind, the limit and the full
 * wording of each refusal, then checks the usage text. The expected strings spell out 86400 and
 * 900, so a change to either constant shows up here.
 */
#include "tests/kit/runner_arguments.h"

#include <gtest/gtest.h>

namespace {

using Words = std::vector<std::string>;

TEST(RunnerArguments, TakeNothingALimitOfOneSecondToADayOrAskForTheUsage) {
  using Kind = kit::RunnerArguments::Kind;
  // The limits are tested on both sides: 1 and 86400 are taken, 0 and 86401 refused. 86401 has few
  // enough digits and falls to the range check, while the twenty nines are turned away by length
  // before any arithmetic; "30s" and "-5" fail on a character that is not a digit.
  const struct {
    Words words;
    Kind kind;
    unsigned long limit;  // RUN
    const char* reason;   // REFUSED
  } cases[] = {
      {{}, Kind::RUN, 900, ""},
      {{"--limit", "30"}, Kind::RUN, 30, ""},
      {{"--limit", "1"}, Kind::RUN, 1, ""},
      {{"--limit", "86400"}, Kind::RUN, 86400, ""},
      {{"/?"}, Kind::HELP, 0, ""},
      {{"-?"}, Kind::HELP, 0, ""},
      {{"-h"}, Kind::HELP, 0, ""},
      {{"--help"}, Kind::HELP, 0, ""},
      {{"--limit", "86401"},
       Kind::REFUSED,
       0,
       "--limit '86401' is not a time limit; give 1 to 86400 seconds"},
      {{"--limit", "0"},
       Kind::REFUSED,
       0,
       "--limit '0' is not a time limit; give 1 to 86400 seconds"},
      {{"--limit", ""},
       Kind::REFUSED,
       0,
       "--limit '' is not a time limit; give 1 to 86400 seconds"},
      {{"--limit", "30s"},
       Kind::REFUSED,
       0,
       "--limit '30s' is not a time limit; give 1 to 86400 seconds"},
      {{"--limit", "-5"},
       Kind::REFUSED,
       0,
       "--limit '-5' is not a time limit; give 1 to 86400 seconds"},
      {{"--limit", "99999999999999999999"},
       Kind::REFUSED,
       0,
       "--limit '99999999999999999999' is not a time limit; give 1 to 86400 seconds"},
      {{"--limit"}, Kind::REFUSED, 0, "--limit needs SECONDS, 1 to 86400 seconds"},
      {{"--limit", "30", "x"}, Kind::REFUSED, 0, "'x' follows --limit SECONDS"},
      {{"/limit", "30"}, Kind::REFUSED, 0, "'/limit' is not an option of run-tests"},
      {{"/?", "x"}, Kind::REFUSED, 0, "'/?' is not an option of run-tests"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.words));
    const kit::RunnerArguments read = kit::readRunnerArguments(c.words);
    EXPECT_EQ(read.kind, c.kind);
    // The limit has a meaning only for a run, so it is not compared for help or a refusal.
    if (c.kind == Kind::RUN) {
      EXPECT_EQ(read.limitSeconds, c.limit);
    }
    EXPECT_EQ(read.reason, c.reason);
  }
  EXPECT_EQ(kit::runnerUsage(),
            "usage: run-tests.cmd [--limit SECONDS]   (each test program's time limit, 1 to "
            "86400 seconds; 900 if not given)");
}

}  // namespace
