#include "tests/kit/runner_arguments.h"

#include <gtest/gtest.h>

namespace {

using Words = std::vector<std::string>;

TEST(RunnerArguments, TakeNothingOrALimitOfOneSecondToADay) {
  const struct {
    Words words;
    std::optional<unsigned long> limit;
  } cases[] = {
      {{}, 900},
      {{"--limit", "30"}, 30},
      {{"--limit", "1"}, 1},
      {{"--limit", "86400"}, 86400},
      {{"--limit", "86401"}, std::nullopt},
      {{"--limit", "0"}, std::nullopt},
      {{"--limit", ""}, std::nullopt},
      {{"--limit", "30s"}, std::nullopt},
      {{"--limit", "-5"}, std::nullopt},
      {{"--limit", "99999999999999999999"}, std::nullopt},
      {{"--limit"}, std::nullopt},
      {{"--limit", "30", "x"}, std::nullopt},
      {{"/limit", "30"}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.words));
    EXPECT_EQ(kit::limitSeconds(c.words), c.limit);
  }
  EXPECT_NE(kit::runnerUsage().find("900 if not given"), std::string::npos);
}

}  // namespace
