// The exports of the simulator library, by ordinal only (see ftd2xx.def). Each call
// forwards to the one DeviceBench of the process and, when QUORREL_SIM_LOG names a file,
// appends one line saying what was asked and answered, and when the call began and ended on the
// performance counter. build-list and open re-read the scenario named by QUORREL_SIM_SCENARIO,
// and every other call does when the file has changed, so devices can be plugged in and pulled
// at any time.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "device/code_page_text_win32.h"
#include "device/performance_clock_win32.h"
#include "simulator/bench_lock_name.h"
#include "simulator/device_bench.h"
#include "tests/support/utf8_path_win32.h"

namespace {

// The log's %lu fields; the driver's 32-bit values are unsigned int here.
unsigned long number(std::uint32_t value) {
  return value;
}

// The log's times are read as quorrel-cli reads its clock.
std::int64_t now() {
  return performanceCounterNow();
}

DeviceBench& bench() {
  static DeviceBench devices = [] {
    DeviceBench made(&now);
    made.runAs(GetCurrentProcessId());
    return made;
  }();
  return devices;
}

// The text in one write: appended (FILE_APPEND_DATA, OPEN_ALWAYS) or as the whole file
// (GENERIC_WRITE, CREATE_ALWAYS). A file that cannot be written is left as it is.
void writeWhole(const std::string& path, const std::string& text, DWORD access, DWORD creation) {
  HANDLE file = CreateFileW(widePath(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, creation, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  static_cast<void>(
      WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr));
  CloseHandle(file);
}

// A log the simulator cannot write is no reason to fail the call it describes. `began` is when
// the call came in; its end is stamped here, once the bench has answered and before the line is
// written, so that the caller gets the answer no sooner than the stamp says. The line is written
// in one append, so that programs logging to one file at once never mix or lose lines.
template <class... Values>
void log(std::int64_t began, const char* format, Values... values) {
  const std::int64_t ended = now();
  const std::string path = environmentText("QUORREL_SIM_LOG");
  if (path.empty()) return;
  char text[1024];
  const int length = std::snprintf(text, sizeof text, format, values...);
  if (length < 0) return;
  std::string line(text, std::min(static_cast<std::size_t>(length), sizeof text - 1));
  line += " t=" + std::to_string(began) + " end=" + std::to_string(ended) + "\n";
  writeWhole(path, line, FILE_APPEND_DATA, OPEN_ALWAYS);
}

// What open was asked for, as the log shows it.
std::string keyText(const DeviceKey& key) {
  char text[32];
  switch (key.flags) {
    case OPEN_BY_DESCRIPTION:
    case OPEN_BY_SERIAL_NUMBER:
      return std::string(key.flags == OPEN_BY_DESCRIPTION ? "description=\"" : "serial=\"") +
             (key.text ? key.text : "(null)") + "\"";
    case OPEN_BY_LOCATION:
      static_cast<void>(std::snprintf(text, sizeof text, "location=0x%08lX", number(key.location)));
      return text;
  }
  static_cast<void>(
      std::snprintf(text, sizeof text, "argument=%p", static_cast<const void*>(key.text)));
  return text;
}

// When the scenario file was last written, and its size: a file that changed is read again.
struct FileStamp {
  FILETIME written{};
  DWORD size = 0;
  bool seen = false;
  bool operator==(const FileStamp& other) const {
    return CompareFileTime(&written, &other.written) == 0 && size == other.size &&
           seen == other.seen;
  }
};

FileStamp stampOf(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (path.empty() || !GetFileAttributesExW(widePath(path).c_str(), GetFileExInfoStandard, &data))
    return {};
  return {data.ftLastWriteTime, data.nFileSizeLow, true};
}

// The file as it was when it was last read; none before the first read.
std::optional<FileStamp>& lastRead() {
  static std::optional<FileStamp> stamp;
  return stamp;
}

// A scenario's UTF-8 text in the ANSI code page, as a driver gives its text; refused where the
// code page has no exact form of a character, rather than replaced by a look-alike.
std::string inAnsiCodePage(const std::string& utf8, std::string& bytes) {
  bytes.clear();
  if (utf8.empty()) return "";
  const int size = static_cast<int>(utf8.size());
  std::wstring wide(utf8.size(), L'\0');
  const int units =
      MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, wide.data(), size);
  if (units <= 0) return "not UTF-8, which a scenario is read as; write a byte as \\xNN";
  if (exactlyInCodePage(wide.data(), static_cast<std::size_t>(units), CP_ACP, bytes)) return "";
  return shownInCodePage(wide.data(), static_cast<std::size_t>(units), CP_ACP) +
         " has what the ANSI code page (" + std::to_string(GetACP()) +
         ") lacks, shown as <U+...>, which no driver's text holds; write its bytes as \\xNN";
}

void readScenario() {
  const std::string path = environmentText("QUORREL_SIM_SCENARIO");
  lastRead() = stampOf(path);
  if (path.empty()) {
    bench().attach(defaultScenario());
    return;
  }
  std::ifstream file(streamPath(path), std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  Scenario scenario = file ? parseScenario(text.str(), &inAnsiCodePage) : Scenario{};
  if (!file) scenario.error = "unreadable";
  if (!scenario.error.empty()) log(now(), "scenario %s: %s", path.c_str(), scenario.error.c_str());
  bench().attach(scenario);
}

// Before every other call: the scenario as its file now holds it, read again only when the file
// changed, so that a device removed from it fails the calls on its open handles from the next
// call on.
void readScenarioWhenChanged() {
  if (lastRead() && stampOf(environmentText("QUORREL_SIM_SCENARIO")) == *lastRead()) return;
  readScenario();
}

// --- the bench every program on this PC shares: each device's pins, first open and the process
// that has it open, in a file beside the scenario (or in the user's temporary folder), read
// before each call and written after it under a mutex named after the file. A scenario written
// anew keeps each board whose type, description, serial number and location are unchanged; one
// that names another bench starts a fresh one.

std::string sharedBenchPath() {
  const std::string scenario = environmentText("QUORREL_SIM_SCENARIO");
  if (!scenario.empty()) return scenario + ".bench";
  return temporaryFolder() + "quorrel-simulator.bench";
}

// The bench's name as the scenario gives it, as the bench file's first line says it.
std::string benchLine() {
  return "bench " + bench().benchName();
}

bool processRuns(std::uint32_t process) {
  HANDLE handle = OpenProcess(SYNCHRONIZE, FALSE, process);
  if (!handle) return false;
  const bool runs = WaitForSingleObject(handle, 0) == WAIT_TIMEOUT;
  CloseHandle(handle);
  return runs;
}

// The state the file holds for the scenario as it is now; nothing for another scenario (or
// none). A process that has ended holds nothing open.
DeviceBench::SharedState readSharedBench(const std::string& path) {
  DeviceBench::SharedState state;
  std::ifstream file(streamPath(path), std::ios::binary);
  std::string line;
  if (!std::getline(file, line) || line != benchLine()) return state;
  while (std::getline(file, line)) {
    std::istringstream fields(line);
    DeviceBench::SharedDevice device;
    unsigned outputs = 0;
    unsigned highs = 0;
    std::string firstOpen;
    std::string key;
    if (!(fields >> device.owner >> outputs >> highs >> device.gets >> firstOpen)) continue;
    std::getline(fields >> std::ws, key);
    device.outputs = static_cast<std::uint8_t>(outputs);
    device.highs = static_cast<std::uint8_t>(highs);
    if (firstOpen != "-") device.firstOpen = std::stoll(firstOpen);
    if (device.owner != 0 && device.owner != GetCurrentProcessId() && !processRuns(device.owner)) {
      device.owner = 0;
    }
    state[key] = device;
  }
  return state;
}

void writeSharedBench(const std::string& path, const DeviceBench::SharedState& state) {
  std::string text = benchLine() + "\n";
  for (const auto& device : state) {
    const DeviceBench::SharedDevice& d = device.second;
    text += std::to_string(d.owner) + " " + std::to_string(d.outputs) + " " +
            std::to_string(d.highs) + " " + std::to_string(d.gets) + " " +
            (d.firstOpen ? std::to_string(*d.firstOpen) : std::string("-")) + " " + device.first +
            "\n";
  }
  writeWhole(path, text, GENERIC_WRITE, CREATE_ALWAYS);
}

// For one call: the bench as every program left it, then, once the call is made, as this one
// leaves it; the programs take turns.
class SharedBench {
 public:
  SharedBench() : m_path(sharedBenchPath()) {
    m_mutex = CreateMutexA(nullptr, FALSE, benchLockName(m_path).c_str());
    if (m_mutex) WaitForSingleObject(m_mutex, INFINITE);
    bench().share(readSharedBench(m_path));
  }
  ~SharedBench() {
    writeSharedBench(m_path, bench().shared());
    if (m_mutex) {
      ReleaseMutex(m_mutex);
      CloseHandle(m_mutex);
    }
  }
  SharedBench(const SharedBench&) = delete;
  SharedBench& operator=(const SharedBench&) = delete;

 private:
  std::string m_path;
  HANDLE m_mutex = nullptr;
};

}  // namespace

extern "C" {

DriverStatus __stdcall simBuildList(std::uint32_t* count) {
  const std::int64_t began = now();
  readScenario();
  const SharedBench shared;
  const DriverStatus status = bench().buildList(count);
  log(began, "build-list status=%lu count=%lu", number(status), count ? number(*count) : 0UL);
  return status;
}

DriverStatus __stdcall simCopyList(void* records, std::uint32_t* count) {
  const std::int64_t began = now();
  readScenarioWhenChanged();
  const SharedBench shared;
  const unsigned long asked = count ? *count : 0UL;
  const DriverStatus status = bench().copyList(static_cast<DeviceInfoRecord*>(records), count);
  log(began, "copy-list count=%lu status=%lu delivered=%lu", asked, number(status),
      count ? number(*count) : 0UL);
  return status;
}

// The first argument is text for flags 1 and 2, and the location id itself for flags 4.
DriverStatus __stdcall simOpen(void* argument, std::uint32_t flags, DeviceHandle* handle) {
  const std::int64_t began = now();
  DeviceKey key{flags, static_cast<const char*>(argument), 0};
  if (flags == OPEN_BY_LOCATION) {
    key.text = nullptr;
    key.location = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(argument));
  }
  // A device can be pulled between the list and the open.
  readScenario();
  const SharedBench shared;
  const DriverStatus status = bench().open(key, handle);
  // Which board the open reached, by the bench's key, its spaces as '_' so that it is one field.
  std::string board = status == DRIVER_OK && handle ? bench().boardOf(*handle) : "-";
  std::replace(board.begin(), board.end(), ' ', '_');
  log(began, "open %s flags=%lu status=%lu handle=%p board=%s", keyText(key).c_str(), number(flags),
      number(status), handle ? *handle : nullptr, board.c_str());
  return status;
}

DriverStatus __stdcall simSetBitMode(DeviceHandle handle, std::uint8_t mask, std::uint8_t mode) {
  const std::int64_t began = now();
  readScenarioWhenChanged();
  const SharedBench shared;
  const DriverStatus status = bench().setBitMode(handle, mask, mode);
  log(began, "set-bit-mode handle=%p mask=0x%02X mode=0x%02X status=%lu", handle, mask, mode,
      number(status));
  return status;
}

DriverStatus __stdcall simGetBitMode(DeviceHandle handle, std::uint8_t* state) {
  const std::int64_t began = now();
  readScenarioWhenChanged();
  const SharedBench shared;
  const DriverStatus status = bench().getBitMode(handle, state);
  log(began, "get-bit-mode handle=%p status=%lu state=0x%02X", handle, number(status),
      status == DRIVER_OK ? *state : 0u);
  return status;
}

DriverStatus __stdcall simClose(DeviceHandle handle) {
  const std::int64_t began = now();
  readScenarioWhenChanged();
  const SharedBench shared;
  const DriverStatus status = bench().close(handle);
  log(began, "close handle=%p status=%lu", handle, number(status));
  return status;
}

DriverStatus __stdcall simReadEepromWord(DeviceHandle handle, std::uint32_t offset,
                                         std::uint16_t* word) {
  const std::int64_t began = now();
  readScenarioWhenChanged();
  const SharedBench shared;
  const DriverStatus status = bench().readEepromWord(handle, offset, word);
  log(began, "read-eeprom handle=%p word=%lu status=%lu value=0x%04X", handle, number(offset),
      number(status), status == DRIVER_OK ? *word : 0u);
  return status;
}

}  // extern "C"
