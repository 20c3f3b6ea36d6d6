// The binding against the device simulator, which sits beside this test program as FTD2XX.dll.
#include "device/library_driver_win32.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "device/performance_clock_win32.h"
#include "simulator/bench_lock_name.h"
#include "tests/support/utf8_path_win32.h"

namespace {

// The process id keeps the files of test programs running at the same time apart.
std::string temporaryPath(const char* name) {
  return temporaryFolder() + "quorrel-" + std::to_string(GetCurrentProcessId()) + "-" + name;
}

// A file that cannot be opened gives an empty string, so a missing log shows up as a failed search
// in the test.
std::string readFile(const std::string& path) {
  std::ifstream file(streamPath(path));
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Gives each test a scenario of three devices and a log of its own, named to the simulator through
// environment variables. They are set before the test body constructs its driver.
class WithScenario : public testing::Test {
 protected:
  void SetUp() override {
    // The unnamed stream is destroyed at the end of this statement, so the scenario is written out
    // and closed before the variable names it.
    std::ofstream(streamPath(m_scenario))
        << "device 6 \"Alpha\" inputs=0x1\n"
           "device 5 \"Other\"\n"
           "device 6 \"Beta\" serial=B0001 location=0x0213 in-use\n";
    setEnvironmentText("QUORREL_SIM_SCENARIO", m_scenario);
    setEnvironmentText("QUORREL_SIM_LOG", m_log);
  }
  void TearDown() override {
    // A null value removes the variable, so later tests in this process do not inherit it. The
    // test's local driver is already destroyed by now.
    SetEnvironmentVariableA("QUORREL_SIM_SCENARIO", nullptr);
    SetEnvironmentVariableA("QUORREL_SIM_LOG", nullptr);
    deleteFile(m_scenario);
    deleteFile(m_log);
  }
  std::string log() const { return readFile(m_log); }
  std::string benchFile() const { return m_scenario + ".bench"; }

 private:
  std::string m_scenario = temporaryPath("scenario.txt");
  std::string m_log = temporaryPath("calls.log");
};

TEST_F(WithScenario, BindsAllSixOperationsByOrdinal) {
  LibraryDriver driver;
  ASSERT_TRUE(driver.loaded());

  std::uint32_t count = 0;
  // The count must be 3 before copyList runs, since the array below has room for exactly three
  // records and count is passed on as its capacity.
  ASSERT_EQ(driver.buildList(&count), DRIVER_OK);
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
  // The high half of the mask picks the outputs and the low half their levels: 0xA makes CBUS1 and
  // CBUS3 outputs, 0x2 drives CBUS1 High and CBUS3 Low. CBUS0 stays an input and reads High from
  // the scenario's inputs=0x1, which gives 0x03 below.
  EXPECT_EQ(driver.setBitMode(handle, 0xA2, 0x20), DRIVER_OK);
  std::uint8_t state = 0;
  EXPECT_EQ(driver.getBitMode(handle, &state), DRIVER_OK);
  EXPECT_EQ(state & 0x0F, 0x03) << "CBUS1 driven High, CBUS0 an input that reads High";
  EXPECT_EQ(driver.close(handle), DRIVER_OK);

  EXPECT_NE(driver.setBitMode(nullptr, 0x11, 0x20), DRIVER_OK);
  EXPECT_NE(driver.getBitMode(nullptr, &state), DRIVER_OK);
  // close takes the handle by value, so the variable still holds the old one for this second
  // attempt.
  EXPECT_NE(driver.close(handle), DRIVER_OK) << "a closed handle is refused";

  // The serial number goes as text, the location as the pointer-sized argument itself.
  for (const DeviceKey& key : {DeviceKey::bySerialNumber("B0001"), DeviceKey::byLocation(0x0213)}) {
    DeviceHandle beta = nullptr;
    ASSERT_EQ(driver.open(key, &beta), DRIVER_OK) << key.flags;
    EXPECT_EQ(driver.getBitMode(beta, &state), DRIVER_OK);
    EXPECT_EQ(driver.close(beta), DRIVER_OK);
  }

  // The log is read while the driver is still loaded, so the lines must have reached the file by
  // now.
  const std::string calls = log();
  EXPECT_NE(calls.find("build-list status=0 count=3 t="), std::string::npos) << calls;
  EXPECT_NE(calls.find("open description=\"Alpha\" flags=2 status=0"), std::string::npos) << calls;
  EXPECT_NE(calls.find("mask=0xA2 mode=0x20 status=0 t="), std::string::npos) << calls;
  EXPECT_NE(calls.find("open serial=\"B0001\" flags=1 status=0"), std::string::npos) << calls;
  EXPECT_NE(calls.find("open location=0x00000213 flags=4 status=0"), std::string::npos) << calls;
}

// The number after " NAME=" in a log line.
long long stamp(const std::string& line, const char* name) {
  // The leading space keeps "t" from matching the end of "count=". In "count=3 t=12" the match
  // starts at the space, and skipping the name's length plus 2 lands on 12. A name that is absent
  // gives -1.
  const std::size_t at = line.find(std::string(" ") + name + "=");
  return at == std::string::npos ? -1 : std::stoll(line.substr(at + std::strlen(name) + 2));
}

// One read, on a thread of its own.
struct ReadOnAThread {
  // A Windows mutex lets its owning thread take it again, so the read that has to wait must come
  // from another thread than the one holding the lock. The object must outlive that thread, which
  // writes its results here.
  LibraryDriver* driver;
  DeviceHandle handle;
  std::atomic<bool> calling{false};
  std::uint8_t state = 0;
  DriverStatus status = 0;

  static DWORD WINAPI run(void* argument) {
    auto& call = *static_cast<ReadOnAThread*>(argument);
    // Set just before the driver call: it shows that the thread is running, not that it has
    // reached the lock.
    call.calling = true;
    call.status = call.driver->getBitMode(call.handle, &call.state);
    return 0;
  }
};

// A call waits its turn at the bench while another program holds it, and its log line is
// stamped from when the call came in to when its answer was ready: the start before the wait,
// the end after it. The test holds the bench's lock itself, so the order is certain.
TEST_F(WithScenario, ACallTakesItsTurnAtTheBenchAndIsStampedFromItsArrivalToItsAnswer) {
  LibraryDriver driver;
  ASSERT_TRUE(driver.loaded());
  DeviceHandle handle = nullptr;
  ASSERT_EQ(driver.open(DeviceKey::byDescription("Alpha"), &handle), DRIVER_OK);

  // Created unowned and then taken by the wait below, which also works if the mutex already
  // exists. The pointer closes the handle on every way out of the test.
  const std::unique_ptr<void, decltype(&CloseHandle)> lock(
      CreateMutexA(nullptr, FALSE, benchLockName(benchFile()).c_str()), &CloseHandle);
  ASSERT_NE(lock.get(), nullptr);
  ASSERT_EQ(WaitForSingleObject(lock.get(), 5000), WAIT_OBJECT_0);
  ReadOnAThread call{&driver, handle};
  HANDLE thread = CreateThread(nullptr, 0, &ReadOnAThread::run, &call, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  while (!call.calling) Sleep(1);
  // Time enough for the call to come in and stop at the lock.
  Sleep(200);
  // A timeout of zero only asks whether the thread has ended; still running means the call is
  // waiting.
  const bool waited = WaitForSingleObject(thread, 0) == WAIT_TIMEOUT;
  // Taken before the release, so an end stamped once the call has got the lock cannot be earlier
  // than this.
  const long long released = performanceCounterNow();
  ReleaseMutex(lock.get());
  const bool ended = WaitForSingleObject(thread, 10000) == WAIT_OBJECT_0;
  // The thread uses an object on this stack, so it must not run on after the test returns.
  if (!ended) TerminateThread(thread, 1);
  CloseHandle(thread);
  ASSERT_TRUE(ended) << "the call did not end within 10 s of the bench's release";
  EXPECT_TRUE(waited) << "the call did not wait for the bench's lock";
  EXPECT_EQ(call.status, DRIVER_OK);
  EXPECT_EQ(driver.close(handle), DRIVER_OK);

  std::istringstream lines(log());
  std::string line;
  std::string read;
  // Keeps the last matching line; this test makes just one such read.
  while (std::getline(lines, line)) {
    if (line.rfind("get-bit-mode", 0) == 0) read = line;
  }
  ASSERT_NE(read, "") << log();
  EXPECT_LT(stamp(read, "t"), released) << read << ": its start is stamped after its wait";
  EXPECT_GE(stamp(read, "end"), released) << read << ": its end is stamped before its answer";
}

TEST(LibraryDriver, ReportsALibraryThatIsMissingRefusesToLoadOrLacksAnOperation) {
  const struct {
    // Each name takes another way out of the constructor: no file to load, a file that loads but
    // lacks an operation, and a file beside the program that Windows refuses to load.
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
    // Starting from 7 rather than 0 shows that the failed call left the count untouched.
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
  // Keeps the last backslash, so a file name can be appended directly.
  folder.erase(folder.find_last_of('\\') + 1);
  const std::string planted = temporaryPath("planted");
  CreateDirectoryW(widePath(planted).c_str(), nullptr);
  // The copy gets a name of its own, because FTD2XX.dll itself sits in the program's folder, where
  // the driver does look.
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
  // Unloaded before the driver tries, since a module still in memory can satisfy a load by bare
  // name wherever it came from.
  if (usual) FreeLibrary(usual);
  EXPECT_FALSE(LibraryDriver(L"FTD2XX_planted.dll").loaded());

  // Windows does not remove a directory that is a process's current one, nor one that still holds
  // files, so the test leaves it and deletes the copy first.
  SetCurrentDirectoryW(cwd);
  deleteFile(plantedLibrary);
  RemoveDirectoryW(widePath(planted).c_str());
}

}  // namespace
