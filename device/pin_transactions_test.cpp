#include "device/pin_transactions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pins/bit_mode_byte.h"
#include "tests/support/fake_driver.h"
#include "tests/support/recording_notices.h"

namespace {

using Strings = std::vector<std::string>;
const char* const WRITE_FAILED = "Error: Failed to write data to CBUS pins.";
const char* const READ_FAILED = "Error: Failed to read data from CBUS pins.";

class LevelsSeen : public PinLevelsView {
 public:
  explicit LevelsSeen(const FakeDriver& driver) : m_driver(driver) {}
  void showLevels(const PinLevels& levels) override {
    shown.push_back(levels);
    callsWhenShown = m_driver.calls();
  }
  std::vector<PinLevels> shown;
  Strings callsWhenShown;

 private:
  const FakeDriver& m_driver;
};

class PinTransactions : public testing::Test {
 protected:
  PinTransactions() {
    driver.attach("Alpha");
    notices.whileShown([this] { callsWhileNoticeUp = driver.calls(); });
  }

  void pressSetBits(const char* description, const PinSettings& settings) {
    setBits({driver, notices}, m_device, description, settings);
    EXPECT_EQ(m_device, nullptr);
  }
  void pressReadBits(const char* description) {
    readBits({driver, notices}, m_device, description, levels);
    EXPECT_EQ(m_device, nullptr);
  }
  static PinSettings cbus1OutputHigh() {
    PinSettings settings = defaultPinSettings();
    settings.pins[1] = {true, true};
    return settings;
  }

  FakeDriver driver;
  RecordingNotices notices;
  LevelsSeen levels{driver};
  Strings callsWhileNoticeUp;
  DeviceHandle m_device = nullptr;
};

TEST_F(PinTransactions, SetBitsOpensByDescriptionSendsTheMaskAndCloses) {
  pressSetBits("Alpha", cbus1OutputHigh());
  pressSetBits("Alpha", cbus1OutputHigh());
  pressSetBits("Alpha", defaultPinSettings());

  EXPECT_EQ(driver.calls(), (Strings{
                                "open Alpha flags=2",
                                "set-bit-mode handle=1 mask=0x22 mode=0x20",
                                "close handle=1",
                                "open Alpha flags=2",
                                "set-bit-mode handle=2 mask=0x22 mode=0x20",
                                "close handle=2",
                                "open Alpha flags=2",
                                "set-bit-mode handle=3 mask=0x00 mode=0x20",
                                "close handle=3",
                            }));
  EXPECT_TRUE(notices.notices().empty());
}

TEST_F(PinTransactions, ReadBitsShowsTheLevelsWhileTheDeviceIsOpen) {
  driver.setPinState(0xF3);

  pressReadBits("Alpha");

  ASSERT_EQ(levels.shown.size(), 1u);
  EXPECT_EQ(levels.shown[0].high, (std::array<bool, 4>{true, true, false, false}));
  EXPECT_EQ(levels.callsWhenShown, (Strings{"open Alpha flags=2", "get-bit-mode handle=1"}));
  EXPECT_EQ(driver.calls().back(), "close handle=1");
  EXPECT_TRUE(notices.notices().empty());
}

TEST_F(PinTransactions, WithNoDeviceChosenOpensNothingAndReportsTheFailure) {
  pressSetBits(nullptr, cbus1OutputHigh());
  EXPECT_EQ(notices.notices(), Strings{WRITE_FAILED});

  pressReadBits(nullptr);
  EXPECT_EQ(notices.notices(), (Strings{WRITE_FAILED, READ_FAILED}));

  EXPECT_EQ(driver.calls(), (Strings{
                                "set-bit-mode handle=0 mask=0x22 mode=0x20",
                                "close handle=0",
                                "get-bit-mode handle=0",
                                "close handle=0",
                            }));
}

TEST_F(PinTransactions, AFailedOpenReportsTheFailureOnTheNullHandle) {
  pressSetBits("Pulled out", cbus1OutputHigh());
  pressReadBits("Pulled out");

  EXPECT_EQ(notices.notices(), (Strings{WRITE_FAILED, READ_FAILED}));
  EXPECT_EQ(driver.calls(), (Strings{
                                "open Pulled out flags=2",
                                "set-bit-mode handle=0 mask=0x22 mode=0x20",
                                "close handle=0",
                                "open Pulled out flags=2",
                                "get-bit-mode handle=0",
                                "close handle=0",
                            }));
}

TEST_F(PinTransactions, AFailedSetIsReportedBeforeTheDeviceIsClosed) {
  driver.failSet();

  pressSetBits("Alpha", cbus1OutputHigh());

  EXPECT_EQ(notices.notices(), Strings{WRITE_FAILED});
  EXPECT_EQ(callsWhileNoticeUp,
            (Strings{"open Alpha flags=2", "set-bit-mode handle=1 mask=0x22 mode=0x20"}));
  EXPECT_EQ(driver.calls().back(), "close handle=1");
}

TEST_F(PinTransactions, AFailedGetIsReportedBeforeTheCloseAndShowsAllLow) {
  driver.failGet(0xFF);

  pressReadBits("Alpha");

  EXPECT_EQ(notices.notices(), Strings{READ_FAILED});
  EXPECT_EQ(callsWhileNoticeUp, (Strings{"open Alpha flags=2", "get-bit-mode handle=1"}));
  ASSERT_EQ(levels.shown.size(), 1u);
  EXPECT_EQ(levels.shown[0].high, (std::array<bool, 4>{false, false, false, false}));
  EXPECT_EQ(driver.calls().back(), "close handle=1");
}

}  // namespace
