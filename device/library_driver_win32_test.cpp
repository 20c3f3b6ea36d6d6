// The binding against the device simulator, which sits beside this test program as FTD2XX.dll.
#include "device/library_driver_win32.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/utf8_path_win32.h"

namespace {

// The process id in the name keeps test programs running at the same time off each other's files.
std::string temporaryPath(const char* name) {
  return temporaryFolder() + "quorrel-" + std::to_string(GetCurrentProcessId()) + "-" + name;
}

// A file that cannot be opened gives empty text, so a missing log shows up as failed searches in
// the test.
std::string readFile(const std::string& path) {
  std::ifstream file(streamPath(path));
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Gives a test three simulated devices and a call log, both reached through environment variables.
// SetUp runs before the test body, so the variables are in place before the body creates its
// LibraryDriver.
class WithScenario : public testing::Test {
 protected:
  void SetUp() override {
    // The stream is a temporary: it is flushed and closed at the end of this statement, before the
    // variable names the file.
    std::ofstream(streamPath(m_scenario))
        << "device 6 \"Alpha\" inputs=0x1\n"
           "device 5 \"Other\"\n"
           "device 6 \"Beta\" serial=B0001 location=0x0213 in-use\n";
    setEnvironmentText("QUORREL_SIM_SCENARIO", m_scenario);
    setEnvironmentText("QUORREL_SIM_LOG", m_log);
  }
  void TearDown() override {
    // A null value removes the variable, so later tests in this process do not point at the
    // deleted files.
    SetEnvironmentVariableA("QUORREL_SIM_SCENARIO", nullptr);
    SetEnvironmentVariableA("QUORREL_SIM_LOG", nullptr);
    deleteFile(m_scenario);
    deleteFile(m_log);
  }
  std::string log() const { return readFile(m_log); }

 private:
  std::string m_scenario = temporaryPath("scenario.txt");
  std::string m_log = temporaryPath("calls.log");
};

// Follows one device through list, open, pin calls and close, then tries refused handles and the
// other two kinds of key, and last compares the log with what was sent.
TEST_F(WithScenario, BindsAllSixOperationsByOrdinal) {
  LibraryDriver driver;
  ASSERT_TRUE(driver.loaded());

  std::uint32_t count = 0;
  ASSERT_EQ(driver.buildList(&count), DRIVER_OK);
  // The type 5 device counts too, as the binding filters nothing. Stops the test on any other
  // count, because records has room for three.
  ASSERT_EQ(count, 3u);
  DeviceInfoRecord records[3] = {};
  ASSERT_EQ(driver.copyList(records, &count), DRIVER_OK);
  ASSERT_EQ(count, 3u);
  // 100-byte stride: each field lands where the next record's reader looks for it.
  EXPECT_EQ(records[1].typeCode, 5u);
  EXPECT_STREQ(records[2].description, "Beta");
  EXPECT_EQ(records[2].typeCode, 6u);
  EXPECT_STREQ(records[2].serialNumber, "B0001");
  EXPECT_EQ(records[2].locationId, 0x0213u);
  EXPECT_EQ(records[2].flags, DEVICE_OPENED_ELSEWHERE);

  DeviceHandle handle = nullptr;
  ASSERT_EQ(driver.open(DeviceKey::byDescription("Alpha"), &handle), DRIVER_OK);
  ASSERT_NE(handle, nullptr);
  // The high digit 0xA makes CBUS1 and CBUS3 outputs and the low digit 0x2 drives CBUS1 High and
  // CBUS3 Low. With inputs=0x1 holding CBUS0 High, the pins read 0x2 | 0x1 = 0x3.
  EXPECT_EQ(driver.setBitMode(handle, 0xA2, 0x20), DRIVER_OK);
  std::uint8_t state = 0;
  EXPECT_EQ(driver.getBitMode(handle, &state), DRIVER_OK);
  EXPECT_EQ(state & 0x0F, 0x03) << "CBUS1 driven High, CBUS0 an input that reads High";
  EXPECT_EQ(driver.close(handle), DRIVER_OK);

  EXPECT_NE(driver.setBitMode(nullptr, 0x11, 0x20), DRIVER_OK);
  EXPECT_NE(driver.getBitMode(nullptr, &state), DRIVER_OK);
  // close takes the handle by value, so the variable still holds the old, now closed, handle.
  EXPECT_NE(driver.close(handle), DRIVER_OK) << "a closed handle is refused";

  // The serial number goes as text, the location as the pointer-sized argument itself.
  for (const DeviceKey& key : {DeviceKey::bySerialNumber("B0001"), DeviceKey::byLocation(0x0213)}) {
    DeviceHandle beta = nullptr;
    // Beta is listed as in use, yet the simulator is expected to open it by either key.
    ASSERT_EQ(driver.open(key, &beta), DRIVER_OK) << key.flags;
    EXPECT_EQ(driver.getBitMode(beta, &state), DRIVER_OK);
    EXPECT_EQ(driver.close(beta), DRIVER_OK);
  }

  // Read while the driver is still loaded, so it holds just what the simulator has written out by
  // now. The flags 2, 1 and 4 show that each kind of key reached the library as its own.
  const std::string calls = log();
  EXPECT_NE(calls.find("build-list status=0 count=3 t="), std::string::npos) << calls;
  EXPECT_NE(calls.find("open description=\"Alpha\" flags=2 status=0"), std::string::npos) << calls;
  EXPECT_NE(calls.find("mask=0xA2 mode=0x20 status=0 t="), std::string::npos) << calls;
  EXPECT_NE(calls.find("open serial=\"B0001\" flags=1 status=0"), std::string::npos) << calls;
  EXPECT_NE(calls.find("open location=0x00000213 flags=4 status=0"), std::string::npos) << calls;
}

// Each library stops the constructor at a different step: the absent one is neither beside the
// program nor loadable, the lacking one loads but an ordinal is not found, and the refusing one
// passes the file check before Windows declines to load it.
TEST(LibraryDriver, ReportsALibraryThatIsMissingRefusesToLoadOrLacksAnOperation) {
  const struct {
    const wchar_t* name;
    LibraryFault fault;
  } cases[] = {
      {L"FTD2XX_absent.dll", LibraryFault::MISSING},
      {L"FTD2XX_lacking.dll", LibraryFault::INCOMPLETE_BESIDE},
      {L"FTD2XX_refusing.dll", LibraryFault::UNLOADABLE_BESIDE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name);
    LibraryDriver driver(c.name);
    EXPECT_FALSE(driver.loaded());
    EXPECT_EQ(driver.fault(), c.fault);
    // An arbitrary value other than 0, so that a refused call which still wrote a count would be
    // noticed.
    std::uint32_t count = 7;
    DeviceHandle handle = nullptr;
    EXPECT_NE(driver.buildList(&count), DRIVER_OK);
    EXPECT_NE(driver.open(DeviceKey::byDescription("Alpha"), &handle), DRIVER_OK);
    EXPECT_EQ(count, 7u);
    EXPECT_EQ(handle, nullptr);
  }
}

TEST(LibraryDriver, DoesNotLoadALibraryFromTheCurrentDirectoryOrPath) {
  std::string folder = modulePath(nullptr);
  folder.erase(folder.find_last_of('\\') + 1);
  const std::string planted = temporaryPath("planted");
  CreateDirectoryW(widePath(planted).c_str(), nullptr);
  // Needs a name of its own: FTD2XX.dll also sits in the program's folder, where LibraryDriver is
  // meant to find it.
  const std::string plantedLibrary = planted + "\\FTD2XX_planted.dll";
  ASSERT_TRUE(
      CopyFileW(widePath(folder + "FTD2XX.dll").c_str(), widePath(plantedLibrary).c_str(), FALSE));
  wchar_t cwd[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, cwd);
  SetCurrentDirectoryW(widePath(planted).c_str());
  setEnvironmentText("PATH", planted);

  HMODULE usual = LoadLibraryA("FTD2XX_planted.dll");
  EXPECT_NE(usual, nullptr)
      << "the ordinary search does find it, so the check below means something";
  // Unloads it before the real check, since Windows can answer a load by bare name with a module
  // already in the process.
  if (usual) FreeLibrary(usual);
  EXPECT_FALSE(LibraryDriver(L"FTD2XX_planted.dll").loaded());

  // Leaves the folder first, because Windows does not remove a directory that is a process's
  // current one.
  SetCurrentDirectoryW(cwd);
  deleteFile(plantedLibrary);
  RemoveDirectoryW(widePath(planted).c_str());
}

}  // namespace
