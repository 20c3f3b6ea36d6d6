/*
 * Drives the dialog's refresh against a fake driver and checks what ends up in the list, which
 * notices appear and which driver calls are made. The fixture's driver, list and notices live for
 * one test, so several refreshes within a test act on the same list. The cases cover filtering by
 * type code, failing or inconsistent driver answers, and texts without a terminator.
 */
#include "device/device_discovery.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/fake_driver.h"
#include "tests/support/recording_device_list.h"
#include "tests/support/recording_notices.h"

namespace {

using Strings = std::vector<std::string>;
// The recorded form of a notice: its caption, a colon and its text.
const char* const NO_DEVICES = "Error: No FT232R or FT245R devices found.";

class DeviceDiscovery : public testing::Test {
 protected:
  void refresh() { refreshDeviceList(driver, list, notices); }
  const Strings& entries() const { return list.entries(); }

  FakeDriver driver;
  RecordingDeviceList list;
  RecordingNotices notices;
};

TEST_F(DeviceDiscovery, ListsEveryDeviceOfCode5Or6AsTheDriverGivesItAndNoOther) {
  driver.attach("Beta", 5);
  driver.attach("Hi-speed", 8);
  driver.attach("Alpha", 6);
  driver.attach("Alpha", 5);
  driver.attach("Other", 7);
  driver.attach("X-series", 9);
  driver.attach(" padded ", 6);
  driver.attach("Zero", 0);

  refresh();

  // Driver order, the duplicate "Alpha" and the padding spaces all survive.
  EXPECT_EQ(entries(), (Strings{"Beta", "Alpha", "Alpha", " padded "}));
  EXPECT_TRUE(notices.notices().empty());
  // All eight records are copied although four are kept, since the filter runs only after the
  // copy.
  EXPECT_EQ(driver.calls(), (Strings{"build-list", "copy-list count=8"}));
}

TEST_F(DeviceDiscovery, SaysNoDevicesFoundAndLeavesTheListEmpty) {
  struct Case {
    const char* name;
    void (*arrange)(FakeDriver&);
  } cases[] = {
      {"nothing attached", [](FakeDriver&) {}},
      {"only other types",
       [](FakeDriver& d) {
         d.attach("Other", 7);
         d.attach("Hi-speed", 8);
         d.attach("X-series", 9);
         d.attach("Zero", 0);
         d.attach("Four", 4);
       }},
      {"build-list fails",
       [](FakeDriver& d) {
         d.attach("Alpha");
         d.failBuildList();
       }},
      {"copy-list fails",
       [](FakeDriver& d) {
         d.attach("Alpha");
         d.failCopyList();
       }},
      {"copy-list delivers nothing",
       [](FakeDriver& d) {
         d.attach("Alpha");
         d.deliverAtMost(0);
       }},
      {"four billion devices counted",
       [](FakeDriver& d) {
         d.attach("Alpha");
         d.reportCount(0xFFFFFFFFu);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeDriver fresh;
    RecordingDeviceList freshList;
    RecordingNotices freshNotices;
    // The old entry shows that the list is emptied even when the driver then fails.
    freshList.add("stale entry");
    c.arrange(fresh);

    refreshDeviceList(fresh, freshList, freshNotices);

    EXPECT_EQ(freshNotices.notices(), Strings{NO_DEVICES});
    EXPECT_TRUE(freshList.entries().empty());
    EXPECT_EQ(freshList.clears(), 1);
  }
}

TEST_F(DeviceDiscovery, UsesOnlyRecordsBothListCallsAgreeOn) {
  driver.attach("Alpha");
  driver.attach("Beta");
  driver.attach("Gamma");

  SCOPED_TRACE("copy-list delivers fewer than counted");
  // Three are counted and two delivered, so the third slot of the array must not be read as a
  // device.
  driver.deliverAtMost(2);
  refresh();
  EXPECT_EQ(entries(), (Strings{"Alpha", "Beta"}));

  SCOPED_TRACE("copy-list claims more than the array holds");
  driver.deliverAtMost(3);
  // The claimed number is cut back to the three that were counted; trusting it would read beyond
  // the array.
  driver.overstateDelivery(1000);
  refresh();
  EXPECT_EQ(entries(), (Strings{"Alpha", "Beta", "Gamma"}));

  SCOPED_TRACE("build-list counts fewer than attached");
  driver.overstateDelivery(0);
  // With a count of 1 the array has room for one record, so only "Alpha" can be listed.
  driver.reportCount(1);
  refresh();
  EXPECT_EQ(entries(), (Strings{"Alpha"}));
  EXPECT_TRUE(notices.notices().empty());
}

TEST_F(DeviceDiscovery, ReadsADescriptionWithNoNulOnlyToTheEndOfItsField) {
  // The 64 bytes of the description hold no NUL, so the entry must stop at exactly 64 characters.
  driver.attachUnterminated('X');
  driver.attach("Beta");

  refresh();

  EXPECT_EQ(entries(), (Strings{std::string(64, 'X'), "Beta"}));
}

TEST_F(DeviceDiscovery, RebuildsTheListFromTheDriverAtEveryRefresh) {
  driver.attach("Alpha");
  refresh();
  // An entry the driver never gave must be gone after the next refresh.
  list.add("typed text");
  driver.attach("Plugged in later");

  refresh();

  EXPECT_EQ(entries(), (Strings{"Alpha", "Plugged in later"}));
  // One clear for each refresh.
  EXPECT_EQ(list.clears(), 2);
}

}  // namespace
