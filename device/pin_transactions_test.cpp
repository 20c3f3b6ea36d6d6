/*
 * Runs both transactions against a fake driver behind a call log and checks what was called, in
 * which order, and what the user saw. The notice callback and the levels view each take a snapshot
 * of the log when they are called, which is how a test can tell that the device was still open at
 * that moment. The press helpers stand for the dialog's buttons and also check the handle slot
 * after each transaction.
 */
#include "device/pin_transactions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pins/bit_mode_byte.h"
#include "tests/support/fake_driver.h"
#include "tests/support/recording_notices.h"
#include "tests/support/short_call_log.h"

namespace {

using Strings = std::vector<std::string>;
// The caption, a colon and the text, as the recorder gives a notice.
const char* const WRITE_FAILED = "Error: Failed to write data to CBUS pins.";
const char* const READ_FAILED = "Error: Failed to read data from CBUS pins.";

class LevelsSeen : public PinLevelsView {
 public:
  explicit LevelsSeen(const ShortCallLog& driver) : m_driver(driver) {}
  void showLevels(const PinLevels& levels) override {
    shown.push_back(levels);
    // A copy, since the log goes on growing: the close is added once this has returned.
    callsWhenShown = m_driver.calls();
  }
  std::vector<PinLevels> shown;
  Strings callsWhenShown;

 private:
  const ShortCallLog& m_driver;
};

class PinTransactions : public testing::Test {
 protected:
  PinTransactions() {
    fake.attach("Alpha");
    // Runs while a notice is up, so the snapshot ends with the call that failed.
    notices.whileShown([this] { callsWhileNoticeUp = driver.calls(); });
  }

  void pressSetBits(const char* description, const PinSettings& settings) {
    setBits({driver, notices}, m_device, description, settings);
    // Checked on each press, so the paths where the open or the call fails must leave the slot
    // null too.
    EXPECT_EQ(m_device, nullptr);
  }
  void pressReadBits(const char* description) {
    readBits({driver, notices}, m_device, description, levels);
    EXPECT_EQ(m_device, nullptr);
  }
  static PinSettings cbus1OutputHigh() {
    PinSettings settings = defaultPinSettings();
    // With both flags of pin 1 set the mask is 0x22, bits 1 and 5; the default settings give 0x00.
    settings.pins[1] = {true, true};
    return settings;
  }

  FakeDriver fake;
  // The log refers to the fake and the view to the log, so the three must be declared in this
  // order.
  ShortCallLog driver{fake};
  RecordingNotices notices;
  LevelsSeen levels{driver};
  Strings callsWhileNoticeUp;
  DeviceHandle m_device = nullptr;
};

TEST_F(PinTransactions, SetBitsOpensByDescriptionSendsTheMaskAndCloses) {
  pressSetBits("Alpha", cbus1OutputHigh());
  pressSetBits("Alpha", cbus1OutputHigh());
  pressSetBits("Alpha", defaultPinSettings());

  // The repeated press gives the full sequence again: nothing is remembered from the press before,
  // even with equal settings.
  EXPECT_EQ(driver.calls(), (Strings{"open Alpha", "set 0x22", "close", "open Alpha", "set 0x22",
                                     "close", "open Alpha", "set 0x00", "close"}));
  EXPECT_TRUE(notices.notices().empty());
}

TEST_F(PinTransactions, ReadBitsShowsTheLevelsWhileTheDeviceIsOpen) {
  // The low four bits, 0011, are the levels of pins 0 to 3, so pins 0 and 1 read High; the upper
  // bits must not show.
  fake.setPinState(0xF3);

  pressReadBits("Alpha");

  ASSERT_EQ(levels.shown.size(), 1u);
  EXPECT_EQ(levels.shown[0].high, (std::array<bool, 4>{true, true, false, false}));
  EXPECT_EQ(levels.callsWhenShown, (Strings{"open Alpha", "get"}));
  EXPECT_EQ(driver.calls().back(), "close");
  EXPECT_TRUE(notices.notices().empty());
}

// The scope's end closes whatever the slot holds, so a failed close is logged although nothing was
// opened.
TEST_F(PinTransactions, WithNoDeviceChosenOpensNothingAndReportsTheFailure) {
  pressSetBits(nullptr, cbus1OutputHigh());
  EXPECT_EQ(notices.notices(), Strings{WRITE_FAILED});

  pressReadBits(nullptr);
  EXPECT_EQ(notices.notices(), (Strings{WRITE_FAILED, READ_FAILED}));

  // On the null handle, each call fails.
  EXPECT_EQ(driver.calls(),
            (Strings{"set 0x22 failed", "close failed", "get failed", "close failed"}));
}

TEST_F(PinTransactions, AFailedOpenReportsTheFailureOnTheNullHandle) {
  // Only "Alpha" is attached, so this open is tried and fails, unlike the one with no description.
  pressSetBits("Pulled out", cbus1OutputHigh());
  pressReadBits("Pulled out");

  EXPECT_EQ(notices.notices(), (Strings{WRITE_FAILED, READ_FAILED}));
  EXPECT_EQ(driver.calls(), (Strings{"open Pulled out failed", "set 0x22 failed", "close failed",
                                     "open Pulled out failed", "get failed", "close failed"}));
}

TEST_F(PinTransactions, AFailedSetIsReportedBeforeTheDeviceIsClosed) {
  fake.failSet();

  pressSetBits("Alpha", cbus1OutputHigh());

  EXPECT_EQ(notices.notices(), Strings{WRITE_FAILED});
  EXPECT_EQ(callsWhileNoticeUp, (Strings{"open Alpha", "set 0x22 failed"}));
  EXPECT_EQ(driver.calls().back(), "close");
}

TEST_F(PinTransactions, AFailedGetIsReportedBeforeTheCloseAndShowsAllLow) {
  // Taken as a state, 0xFF would show four High pins, so all Low proves that a failed read's byte
  // is not used.
  fake.failGet(0xFF);

  pressReadBits("Alpha");

  EXPECT_EQ(notices.notices(), Strings{READ_FAILED});
  EXPECT_EQ(callsWhileNoticeUp, (Strings{"open Alpha", "get failed"}));
  ASSERT_EQ(levels.shown.size(), 1u);
  EXPECT_EQ(levels.shown[0].high, (std::array<bool, 4>{false, false, false, false}));
  EXPECT_EQ(driver.calls().back(), "close");
}

}  // namespace
