// The six exports of the simulator library, by ordinal only (see ftd2xx.def). Each call
// forwards to the one DeviceBench of the process and, when QUORREL_SIM_LOG names a file,
// appends one line saying what was asked and answered. build-list and open re-read the scenario
// named by QUORREL_SIM_SCENARIO, so devices can be plugged in and pulled at any time.
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "simulator/device_bench.h"

namespace {

// The log's %lu fields; the driver's 32-bit values are unsigned int here.
unsigned long number(std::uint32_t value) {
  return value;
}

DeviceBench& bench() {
  static DeviceBench devices;
  return devices;
}

std::string environment(const char* name) {
  char value[MAX_PATH * 2];
  const DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
  return length > 0 && length < sizeof value ? std::string(value, length) : std::string();
}

// A log the simulator cannot write is no reason to fail the call it describes.
template <class... Values>
void log(const char* format, Values... values) {
  const std::string path = environment("QUORREL_SIM_LOG");
  if (path.empty()) return;
  FILE* file = std::fopen(path.c_str(), "ab");
  if (!file) return;
  static_cast<void>(std::fprintf(file, format, values...));
  static_cast<void>(std::fputc('\n', file));
  static_cast<void>(std::fclose(file));
}

void readScenario() {
  const std::string path = environment("QUORREL_SIM_SCENARIO");
  if (path.empty()) {
    bench().attach(defaultScenario());
    return;
  }
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  Scenario scenario =
      file ? parseScenario(text.str()) : Scenario{{}, 0, false, false, "unreadable"};
  if (!scenario.error.empty()) log("scenario %s: %s", path.c_str(), scenario.error.c_str());
  bench().attach(scenario);
}

void readScenarioOnce() {
  static bool read = false;
  if (!read) readScenario();
  read = true;
}

}  // namespace

extern "C" {

DriverStatus __stdcall simBuildList(std::uint32_t* count) {
  readScenario();
  const DriverStatus status = bench().buildList(count);
  log("build-list status=%lu count=%lu", number(status), count ? number(*count) : 0UL);
  return status;
}

DriverStatus __stdcall simCopyList(void* records, std::uint32_t* count) {
  readScenarioOnce();
  const unsigned long asked = count ? *count : 0UL;
  const DriverStatus status = bench().copyList(static_cast<DeviceInfoRecord*>(records), count);
  log("copy-list count=%lu status=%lu delivered=%lu", asked, number(status),
      count ? number(*count) : 0UL);
  return status;
}

DriverStatus __stdcall simOpen(void* description, std::uint32_t flags, DeviceHandle* handle) {
  // A device can be pulled between the list and the open.
  readScenario();
  const DriverStatus status = bench().open(static_cast<const char*>(description), flags, handle);
  log("open description=\"%s\" flags=%lu status=%lu handle=%p",
      description ? static_cast<const char*>(description) : "(null)", number(flags), number(status),
      handle ? *handle : nullptr);
  return status;
}

DriverStatus __stdcall simSetBitMode(DeviceHandle handle, std::uint8_t mask, std::uint8_t mode) {
  const DriverStatus status = bench().setBitMode(handle, mask, mode);
  log("set-bit-mode handle=%p mask=0x%02X mode=0x%02X status=%lu", handle, mask, mode,
      number(status));
  return status;
}

DriverStatus __stdcall simGetBitMode(DeviceHandle handle, std::uint8_t* state) {
  const DriverStatus status = bench().getBitMode(handle, state);
  log("get-bit-mode handle=%p status=%lu state=0x%02X", handle, number(status),
      status == DRIVER_OK ? *state : 0u);
  return status;
}

DriverStatus __stdcall simClose(DeviceHandle handle) {
  const DriverStatus status = bench().close(handle);
  log("close handle=%p status=%lu", handle, number(status));
  return status;
}

}  // extern "C"
