// What a list refresh and a pin transaction cost on their own, against the in-process fake
// driver. The refresh should grow linearly with the records; a transaction should cost little
// beside the three driver calls it makes (compare with DriverCallsAlone).
#include <benchmark/benchmark.h>

#include <string>

#include "device/device_discovery.h"
#include "device/pin_transactions.h"
#include "pins/bit_mode_byte.h"
#include "tests/support/fake_driver.h"

namespace {

class CountingList : public DeviceListSink {
 public:
  void clear() override { entries = 0; }
  void add(const char*) override { ++entries; }
  long entries = 0;
};

class SilentNotices : public NoticeSink {
 public:
  void showNotice(const char*, const char*) override {}
};

class DiscardedLevels : public PinLevelsView {
 public:
  void showLevels(const PinLevels& levels) override { benchmark::DoNotOptimize(levels); }
};

// The fake logs every call; keep its log short so memory stays flat over millions of calls.
void trimLog(FakeDriver& driver) {
  if (driver.calls().size() > 4096) driver.forgetCalls();
}

void RefreshDeviceList(benchmark::State& state) {
  FakeDriver driver;
  for (long i = 0; i < state.range(0); ++i) {
    driver.attach("Board " + std::to_string(i), i % 4 == 3 ? 5 : 6);
  }
  CountingList list;
  SilentNotices notices;
  for ([[maybe_unused]] auto _ : state) {
    refreshDeviceList(driver, list, notices);
    trimLog(driver);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(RefreshDeviceList)->Arg(1)->Arg(64)->Arg(4096)->Arg(65536)->Complexity(benchmark::oN);

void SetBits(benchmark::State& state) {
  FakeDriver driver;
  driver.attach("Alpha");
  SilentNotices notices;
  DeviceHandle device = nullptr;
  PinSettings settings = defaultPinSettings();
  settings.pins[1] = {true, true};
  for ([[maybe_unused]] auto _ : state) {
    setBits({driver, notices}, device, "Alpha", settings);
    trimLog(driver);
  }
}
BENCHMARK(SetBits);

void ReadBits(benchmark::State& state) {
  FakeDriver driver;
  driver.attach("Alpha");
  SilentNotices notices;
  DiscardedLevels view;
  DeviceHandle device = nullptr;
  for ([[maybe_unused]] auto _ : state) {
    readBits({driver, notices}, device, "Alpha", view);
    trimLog(driver);
  }
}
BENCHMARK(ReadBits);

void DriverCallsAlone(benchmark::State& state) {
  FakeDriver driver;
  driver.attach("Alpha");
  for ([[maybe_unused]] auto _ : state) {
    DeviceHandle device = nullptr;
    driver.open(DeviceKey::byDescription("Alpha"), &device);
    driver.setBitMode(device, 0x22, CBUS_BITBANG_MODE);
    driver.close(device);
    trimLog(driver);
  }
}
BENCHMARK(DriverCallsAlone);

}  // namespace

BENCHMARK_MAIN();
