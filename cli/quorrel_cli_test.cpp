#include "cli/quorrel_cli.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "cli/exit_status.h"
#include "tests/support/fake_driver.h"

namespace {

using Strings = std::vector<std::string>;

const char* const NO_DEVICES = "No FT232R or FT245R devices found.";
const char* const WRITE_FAILED = "Failed to write data to CBUS pins.";
const char* const READ_FAILED = "Failed to read data from CBUS pins.";
const char* const NOT_FOLLOWING =
    "Some CBUS pins do not follow what is set: in the device's EEPROM they are not I/O pins, or "
    "the circuit holds them.";

// The console and the library as a test sees them: the lines written, and whether the driver
// was asked for.
class RecordingHost : public CliHost {
 public:
  explicit RecordingHost(FakeDriver* driver) : m_driver(driver) {}
  void out(const std::string& line) override { output.push_back(line); }
  void err(const std::string& line) override { errors.push_back(line); }
  Driver* loadDriver() override {
    ++loads;
    return m_driver;
  }
  // Case-insensitive byte order, standing in for the system's.
  int compareText(const char* a, const char* b) const override {
    for (;; ++a, ++b) {
      const int x = std::tolower(static_cast<unsigned char>(*a));
      const int y = std::tolower(static_cast<unsigned char>(*b));
      if (x != y || !x) return x - y;
    }
  }

  Strings output, errors;
  int loads = 0;

 private:
  FakeDriver* m_driver;
};

class QuorrelCli : public testing::Test {
 protected:
  int run(const Strings& words) {
    host = RecordingHost(&driver);
    return runQuorrelCli(words, host);
  }
  // The transaction lines of the fake's log, without the handle numbers.
  Strings masksSet() const {
    Strings masks;
    for (const std::string& call : driver.calls()) {
      if (call.rfind("set-bit-mode", 0) == 0)
        masks.push_back(call.substr(call.find("mask=") + 5, 4));
    }
    return masks;
  }
  int callsStartingWith(const std::string& operation) const {
    int n = 0;
    for (const std::string& call : driver.calls()) n += call.rfind(operation, 0) == 0;
    return n;
  }

  FakeDriver driver;
  RecordingHost host{&driver};
};

TEST_F(QuorrelCli, ListsDrivableDevicesAsTheDialogSortsThem) {
  driver.attach("beta");
  driver.attach("Dual port A", 5);
  driver.attach("Alpha");
  driver.attach("Gamma");
  driver.attach("Alpha");

  EXPECT_EQ(run({"list"}), EXIT_DONE);
  EXPECT_EQ(host.output, (Strings{"Alpha", "Alpha", "beta", "Gamma"}));
  EXPECT_EQ(host.errors, Strings{});
  EXPECT_EQ(driver.calls(), (Strings{"build-list", "copy-list count=5"}));
}

TEST_F(QuorrelCli, ListSaysSoOnStandardErrorWhenNothingCanBeDriven) {
  driver.attach("Dual port A", 5);

  EXPECT_EQ(run({"list"}), EXIT_DEVICE_FAILED);
  EXPECT_EQ(host.output, Strings{});
  EXPECT_EQ(host.errors, Strings{NO_DEVICES});
}

TEST_F(QuorrelCli, SetMakesOneWriteOfAllFourPinsQuietly) {
  driver.attach("Relay board");

  EXPECT_EQ(run({"set", "Relay board", "CBUS1=high", "CBUS3=low"}), EXIT_DONE);
  EXPECT_EQ(run({"set", "Relay board"}), EXIT_DONE);

  EXPECT_EQ(driver.calls(), (Strings{
                                "open Relay board flags=2",
                                "set-bit-mode handle=1 mask=0xA2 mode=0x20",
                                "close handle=1",
                                "open Relay board flags=2",
                                "set-bit-mode handle=2 mask=0x00 mode=0x20",
                                "close handle=2",
                            }));
  EXPECT_EQ(host.output, Strings{});
  EXPECT_EQ(host.errors, Strings{});
}

TEST_F(QuorrelCli, ReadPrintsTheLevelsTheDeviceReported) {
  driver.attach("B");
  const struct {
    std::uint8_t state;
    const char* line;
  } cases[] = {
      {0xF5, "CBUS0=high CBUS1=low CBUS2=high CBUS3=low"},
      {0x0A, "CBUS0=low CBUS1=high CBUS2=low CBUS3=high"},
      {0x30, "CBUS0=low CBUS1=low CBUS2=low CBUS3=low"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    driver.setPinState(c.state);
    EXPECT_EQ(run({"read", "B"}), EXIT_DONE);
    EXPECT_EQ(host.output, Strings{c.line});
    EXPECT_EQ(host.errors, Strings{});
  }
  EXPECT_EQ(callsStartingWith("set-bit-mode"), 0) << "a read sends no mode";
}

TEST_F(QuorrelCli, AFailedTransactionGivesTheDialogsWordsAndNoResult) {
  driver.attach("B");
  const struct {
    const char* name;
    void (*fault)(FakeDriver&);
    Strings words;
    const char* notice;
  } cases[] = {
      {"open fails", [](FakeDriver& d) { d.failOpen(); }, {"set", "B", "CBUS0=high"}, WRITE_FAILED},
      {"not attached", [](FakeDriver&) {}, {"set", "Elsewhere"}, WRITE_FAILED},
      {"set fails", [](FakeDriver& d) { d.failSet(); }, {"set", "B"}, WRITE_FAILED},
      {"read: open fails", [](FakeDriver& d) { d.failOpen(); }, {"read", "B"}, READ_FAILED},
      {"get fails", [](FakeDriver& d) { d.failGet(0xFF); }, {"read", "B"}, READ_FAILED},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    driver = FakeDriver();
    driver.attach("B");
    c.fault(driver);
    EXPECT_EQ(run(c.words), EXIT_DEVICE_FAILED);
    EXPECT_EQ(host.output, Strings{}) << "nothing the device did not report";
    EXPECT_EQ(host.errors, Strings{c.notice});
    EXPECT_EQ(driver.calls().back().rfind("close", 0), 0u) << "the close still follows";
  }
}

TEST_F(QuorrelCli, AnswersUsageHelpAndVersionWithoutTheDriver) {
  const struct {
    Strings words;
    int status;
    std::string firstOutput;
    std::string firstError;
  } cases[] = {
      {{"--help"}, EXIT_DONE, "usage:", ""},
      {{"--version"}, EXIT_DONE, "quorrel-cli 1.0", ""},
      {{}, EXIT_USAGE, "", "quorrel-cli: no command given"},
      {{"set", "B", "CBUS7=high"},
       EXIT_USAGE,
       "",
       "quorrel-cli: 'CBUS7=high': the pins are CBUS0, CBUS1, CBUS2 and CBUS3"},
      {{"check", "B"},
       EXIT_USAGE,
       "",
       "quorrel-cli: check drives every pin high and low in turn; add --drive-pins to confirm "
       "that nothing connected to the pins can be harmed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.words));
    EXPECT_EQ(run(c.words), c.status);
    EXPECT_EQ(host.output.empty() ? "" : host.output[0], c.firstOutput);
    EXPECT_EQ(host.errors.empty() ? "" : host.errors[0], c.firstError);
    if (c.status == EXIT_USAGE) {
      EXPECT_EQ(host.errors.at(1), "usage:") << "then the usage";
    }
    EXPECT_EQ(host.loads, 0);
  }
  EXPECT_EQ(driver.calls(), Strings{});
}

TEST_F(QuorrelCli, WithoutTheLibraryEndsWithStatusThreeInTheDialogsWords) {
  for (const Strings& words : {Strings{"list"}, Strings{"read", "B"}}) {
    SCOPED_TRACE(words[0]);
    host = RecordingHost(nullptr);
    EXPECT_EQ(runQuorrelCli(words, host), EXIT_NO_LIBRARY);
    EXPECT_EQ(host.errors, Strings{"The driver library FTD2XX.dll could not be loaded. Install the "
                                   "device driver and start quorrel again."});
    EXPECT_EQ(host.output, Strings{});
  }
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
    driver.attach("B");
    driver.readBack([&](std::uint8_t mask) { return levelsOf(c.pins, mask); });

    EXPECT_EQ(run({"check", "B", "--drive-pins"}), c.status);

    EXPECT_EQ(host.output, Strings{c.verdicts});
    EXPECT_EQ(host.errors, c.status == EXIT_DONE ? Strings{} : Strings{NOT_FOLLOWING});
    EXPECT_EQ(masksSet(),
              (Strings{"0x11", "0x10", "0x22", "0x20", "0x44", "0x40", "0x88", "0x80", "0x00"}));
    EXPECT_EQ(callsStartingWith("get-bit-mode"), 8);
    EXPECT_EQ(callsStartingWith("open"), 17) << "every step is a transaction of its own";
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
      {"the device cannot be opened",
       [](FakeDriver& d) { d.failOpen(); },
       WRITE_FAILED,
       {"0x11", "0x00"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    driver = FakeDriver();
    driver.attach("B");
    c.fault(driver);

    EXPECT_EQ(run({"check", "B", "--drive-pins"}), EXIT_DEVICE_FAILED);

    EXPECT_EQ(host.output, Strings{}) << "no verdict";
    EXPECT_EQ(host.errors, Strings{c.notice});
    EXPECT_EQ(masksSet(), c.masks);
    EXPECT_EQ(driver.calls().back().rfind("close", 0), 0u);
  }
}

}  // namespace
