// The shared console cases, in-process: quorrel-cli's whole run against the simulator's device
// bench, through the call log the end-to-end tests read from the simulator library.
#include "tests/cli_cases/cli_cases.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cli/quorrel_cli.h"
#include "simulator/device_bench.h"
#include "simulator/scenario.h"
#include "tests/support/fake_clock.h"
#include "tests/support/recording_host.h"
#include "tests/support/short_call_log.h"

namespace {

std::string lines(const std::vector<std::string>& written) {
  std::string text;
  for (const std::string& line : written) text += line + "\n";
  return text;
}

TEST(SharedCliCases, HoldAgainstTheDeviceBench) {
  for (const CliCase& c : sharedCliCases()) {
    SCOPED_TRACE(c.name);
    FakeClock clock;
    DeviceBench bench([&] { return clock.now(); });
    std::string scenario;
    for (const std::string& line : c.bench) scenario += line + "\n";
    const Scenario parsed = parseScenario(scenario);
    ASSERT_EQ(parsed.error, "");
    bench.attach(parsed);
    ShortCallLog driver(bench);
    RecordingHost host(&driver, &clock);
    host.input = c.input;

    EXPECT_EQ(runQuorrelCli(c.words, host), c.status);

    if (asksForJson(c)) {
      EXPECT_EQ(jsonLinesDiffer(c.output, lines(host.output)), "");
    } else {
      EXPECT_EQ(lines(host.output), c.output);
    }
    EXPECT_EQ(lines(host.errors), c.errors);
    EXPECT_EQ(driver.calls(), c.calls);
    for (const std::string& line : host.errors) EXPECT_EQ(consoleLineFault(line), "");
  }
}

// --json changes standard output only: the status, standard error and the driver's calls of every
// case are as without it.
TEST(SharedCliCases, KeepTheirStatusErrorsAndCallsWithJson) {
  for (const CliCase& c : sharedCliCases()) {
    if (asksForJson(c) || c.status == 2 || c.words.empty() || c.words[0].rfind('-', 0) == 0 ||
        c.words[0].find('?') != std::string::npos || c.words[0] == "help") {
      continue;  // already JSON, a usage error, or the help, which takes no --json
    }
    SCOPED_TRACE(c.name);
    FakeClock clock;
    DeviceBench bench([&] { return clock.now(); });
    std::string scenario;
    for (const std::string& line : c.bench) scenario += line + "\n";
    bench.attach(parseScenario(scenario));
    ShortCallLog driver(bench);
    RecordingHost host(&driver, &clock);
    host.input = c.input;
    std::vector<std::string> words = c.words;
    if (c.output.rfind("usage:", 0) == 0) continue;  // a subcommand's help is only text
    words.emplace_back("--json");

    EXPECT_EQ(runQuorrelCli(words, host), c.status);

    EXPECT_EQ(lines(host.errors), c.errors);
    EXPECT_EQ(driver.calls(), c.calls);
    for (const std::string& line : host.output) {
      EXPECT_FALSE(nlohmann::json::parse(line, nullptr, false).is_discarded()) << line;
    }
  }
}

TEST(SharedCliCases, EveryDriverStatusIsShownWithItsMeaning) {
  for (const StatusWords& s : driverStatuses()) {
    SCOPED_TRACE(s.words);
    FakeClock clock;
    DeviceBench bench([&] { return clock.now(); });
    bench.attach(parseScenario("device 6 \"B\" fail-open=" + std::to_string(s.status) + "\n"));
    RecordingHost host(&bench, &clock);

    EXPECT_EQ(runQuorrelCli({"read", "B"}, host), 1);

    EXPECT_EQ(host.errors, std::vector<std::string>{
                               "quorrel-cli: could not open the device with the description \"B\": "
                               "the driver answered " +
                               std::string(s.words) + "; " + s.advice});
  }
}

}  // namespace
