// The shared console cases, in-process: quorrel-cli's whole run against the simulator's device
// bench, through the call log the end-to-end tests read from the simulator library.
#include "tests/cli_cases/cli_cases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "cli/command_table.h"
#include "cli/framework/command_line.h"
#include "cli/quorrel_cli.h"
#include "simulator/device_bench.h"
#include "simulator/scenario.h"
#include "tests/support/code_page_1252.h"
#include "tests/support/fake_clock.h"
#include "tests/support/recording_host.h"
#include "tests/support/short_call_log.h"

namespace {

std::string lines(const std::vector<std::string>& written) {
  std::string text;
  for (const std::string& line : written) text += line + "\n";
  return text;
}

// A case's bench of simulated devices, its clock, its calls in short and its console.
struct CaseRig {
  explicit CaseRig(const std::vector<std::string>& lines, std::vector<std::string> input = {}) {
    std::string scenario;
    for (const std::string& line : lines) scenario += line + "\n";
    const Scenario parsed = parseScenario(scenario, &cp1252FromUtf8);
    EXPECT_EQ(parsed.error, "");
    bench.attach(parsed);
    host.input = std::move(input);
  }

  FakeClock clock;
  DeviceBench bench{[this] { return clock.now(); }};
  ShortCallLog driver{bench};
  RecordingHost host{&driver, &clock};
};

TEST(SharedCliCases, HoldAgainstTheDeviceBench) {
  for (const CliCase& c : sharedCliCases()) {
    SCOPED_TRACE(c.name);
    CaseRig rig(c.bench, c.input);

    EXPECT_EQ(runQuorrelCli(c.words, rig.host), c.status);

    if (asksForJson(c)) {
      EXPECT_EQ(jsonLinesDiffer(c.output, lines(rig.host.output)), "");
    } else {
      EXPECT_EQ(lines(rig.host.output), c.output);
    }
    EXPECT_EQ(lines(rig.host.errors), c.errors);
    EXPECT_EQ(rig.driver.calls(), c.calls);
    // The usage that no words at all get comes before the error lines, as the help is written.
    bool usage = !rig.host.errors.empty() && rig.host.errors.front() == "usage:";
    for (const std::string& line : rig.host.errors) {
      usage = usage && line.rfind("quorrel-cli: ", 0) != 0;
      if (!usage) {
        EXPECT_EQ(consoleLineFault(line), "");
      }
    }
  }
}

// Every case ends with a status its subcommand's help lists: what the help promises a script is
// what the program gives it.
TEST(SharedCliCases, EndWithAStatusTheirSubcommandsHelpLists) {
  for (const CliCase& c : sharedCliCases()) {
    const ParsedCommandLine parsed = parseCommandLine(c.words, commandTable());
    if (!parsed.command || parsed.command->kind != CliCommand::Kind::RUN) continue;
    const Subcommand& subcommand = *parsed.command->subcommand;
    SCOPED_TRACE(std::string(c.name) + " (" + subcommand.name + ")");
    const bool listed =
        std::any_of(subcommand.statuses.begin(), subcommand.statuses.end(),
                    [&](const ExitStatusRow& row) { return row.status == c.status; });
    EXPECT_TRUE(listed) << "status " << c.status;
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
    if (c.output.rfind("usage:", 0) == 0) continue;  // a subcommand's help is only text
    SCOPED_TRACE(c.name);
    CaseRig rig(c.bench, c.input);
    std::vector<std::string> words = c.words;
    // Before a "--", after which every word is a plain one.
    words.insert(std::find(words.begin(), words.end(), "--"), "--json");

    EXPECT_EQ(runQuorrelCli(words, rig.host), c.status);

    EXPECT_EQ(lines(rig.host.errors), c.errors);
    EXPECT_EQ(rig.driver.calls(), c.calls);
    for (const std::string& line : rig.host.output) {
      EXPECT_FALSE(nlohmann::json::parse(line, nullptr, false).is_discarded()) << line;
    }
  }
}

TEST(SharedCliCases, EveryDriverStatusIsShownWithItsMeaning) {
  for (const StatusWords& s : driverStatuses()) {
    SCOPED_TRACE(s.words);
    CaseRig rig({"device 6 \"B\" fail-open=" + std::to_string(s.status)});

    EXPECT_EQ(runQuorrelCli({"read", "B"}, rig.host), 1);

    EXPECT_EQ(rig.host.errors,
              std::vector<std::string>{
                  "quorrel-cli: could not open the device with the description \"B\": "
                  "the driver answered " +
                  std::string(s.words) + "; " + s.advice});
  }
}

}  // namespace
