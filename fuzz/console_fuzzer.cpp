// Feeds the whole console arbitrary input: command-line words (the tables' own words, device
// texts, pin words and durations, random bytes, words Windows could not give exactly), session
// lines (too long, with a NUL, random bytes), Ctrl+C and the end of input at any driver call,
// and arbitrary driver answers (records, statuses, levels, EEPROM words). Whatever comes:
// - the status is one the help lists, or Ctrl+C's;
// - a command line that cannot be parsed loads no library and gets status 2 (1 when --json's
//   line of it could not be written);
// - an open is made only when its key names exactly one record of the listing before it, of any
//   kind, and that one a board;
// - every open of a run is of one board (by its serial number, else its location): after a
//   failure the board is never another that has taken its name;
// - every line written is one line: no control byte but a tab in it;
// - every call on a handle is on one that is open, and every handle opened is closed once.
// Memory is bounded by the fuzzer's own limits.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "cli/command_table.h"
#include "cli/framework/command_line.h"
#include "cli/framework/exit_status.h"
#include "cli/quorrel_cli.h"
#include "device/device_choice.h"
#include "device/device_discovery.h"
#include "tests/support/fake_clock.h"
#include "tests/support/recording_host.h"

namespace {

const char* const TEXTS[] = {"B", "Twin", "USB Serial", "S1", "A1", ""};
constexpr std::uint32_t TYPE_CODES[] = {5, 6, 7, 8, 9, 0};
// After this many calls the driver presses Ctrl+C, so that a wait for levels that never come
// ends.
constexpr int MOST_CALLS = 400;

class FuzzedDriver : public Driver {
 public:
  FuzzedDriver(FuzzedDataProvider& data, RecordingHost& host)
      : m_data(data), m_host(host), m_eeprom(data.ConsumeBool()) {}

  DriverStatus buildList(std::uint32_t* count) override {
    called();
    *count = m_data.ConsumeIntegralInRange<std::uint32_t>(0, 6);
    return status();
  }

  DriverStatus copyList(DeviceInfoRecord* records, std::uint32_t* count) override {
    called();
    m_listed.clear();
    const std::uint32_t room = *count;
    for (std::uint32_t i = 0; i < room; ++i) {
      DeviceInfoRecord record{};
      record.typeCode =
          TYPE_CODES[m_data.ConsumeIntegralInRange<std::size_t>(0, std::size(TYPE_CODES) - 1)];
      record.flags = m_data.ConsumeIntegralInRange<std::uint32_t>(0, 1);
      record.locationId = m_data.ConsumeIntegralInRange<std::uint32_t>(0, 3);
      copyText(record.serialNumber, sizeof record.serialNumber);
      copyText(record.description, sizeof record.description);
      records[i] = record;
      m_listed.push_back(listedDevice(record));
    }
    *count = m_data.ConsumeBool() ? room : m_data.ConsumeIntegralInRange<std::uint32_t>(0, room);
    m_listed.resize(*count);
    return status();
  }

  DriverStatus open(const DeviceKey& key, DeviceHandle* handle) override {
    called();
    const DeviceChoice choice = chooseDevice(m_listed, key);
    if (choice.verdict != DeviceChoice::Verdict::ONE ||
        !m_listed[choice.candidates.front()].pinDevice()) {
      std::abort();  // an open the listing did not make safe
    }
    const ListedDevice& board = m_listed[choice.candidates.front()];
    if (m_firstOpened && !sameBoard(*m_firstOpened, board)) std::abort();  // another board
    if (!m_firstOpened) m_firstOpened = board;
    const DriverStatus answer = status();
    if (answer != DRIVER_OK) return answer;
    // Each handle the address of a slot of its own, never used again.
    m_slots.emplace_back();
    *handle = &m_slots.back();
    m_open.insert(*handle);
    return DRIVER_OK;
  }

  DriverStatus setBitMode(DeviceHandle handle, std::uint8_t, std::uint8_t) override {
    mustBeOpen(handle);
    return status();
  }

  DriverStatus getBitMode(DeviceHandle handle, std::uint8_t* state) override {
    mustBeOpen(handle);
    *state = m_data.ConsumeIntegral<std::uint8_t>();
    return status();
  }

  DriverStatus close(DeviceHandle handle) override {
    mustBeOpen(handle);
    m_open.erase(handle);
    return status();
  }

  bool canReadEeprom() const override { return m_eeprom; }
  DriverStatus readEepromWord(DeviceHandle handle, std::uint32_t, std::uint16_t* word) override {
    mustBeOpen(handle);
    *word = m_data.ConsumeIntegral<std::uint16_t>();
    return status();
  }

  bool allClosed() const { return m_open.empty(); }

 private:
  // Mostly success, so that commands get far; then any status.
  DriverStatus status() {
    return m_data.ConsumeIntegralInRange<int>(0, 7) != 0 ? DRIVER_OK
                                                         : m_data.ConsumeIntegral<DriverStatus>();
  }

  void copyText(char* field, std::size_t size) {
    std::string text = m_data.ConsumeBool()
                           ? TEXTS[m_data.ConsumeIntegralInRange<std::size_t>(0, 5)]
                           : m_data.ConsumeBytesAsString(size);
    std::copy_n(text.begin(), std::min(text.size(), size), field);
  }

  // Each call may bring Ctrl+C or the end of input.
  void called() {
    ++m_calls;
    const int event = m_data.ConsumeIntegralInRange<int>(0, 63);
    if (event == 0 || m_calls > MOST_CALLS) m_host.stopped = true;
    if (event == 1) m_host.callerGone = m_host.stopsAtEndOfInput;
  }

  void mustBeOpen(DeviceHandle handle) {
    called();
    if (m_open.count(handle) == 0) std::abort();
  }

  FuzzedDataProvider& m_data;
  RecordingHost& m_host;
  bool m_eeprom;
  std::vector<ListedDevice> m_listed;
  std::optional<ListedDevice> m_firstOpened;
  std::deque<char> m_slots;
  std::set<DeviceHandle> m_open;
  int m_calls = 0;
};

// The words a command line or a session line is most likely to be made of.
std::vector<std::string> vocabulary() {
  const CommandTable& table = commandTable();
  std::vector<std::string> words{"CBUS0=low",  "cbus1=HIGH", "CBUS2=in", "CBUS3=high",
                                 "ACBUS5=low", "acbus9=in",  "100ms",    "1ms",
                                 "2s",         "0x0001",     "2",        "--"};
  words.insert(words.end(), std::begin(TEXTS), std::end(TEXTS));
  for (const Subcommand& row : table.subcommands) words.emplace_back(row.name);
  for (const Subcommand& row : table.sessionCommands) words.emplace_back(row.name);
  for (const StandaloneWord& row : table.standaloneWords) words.emplace_back(row.word);
  for (const OptionRow* row : table.options) words.emplace_back(row->name);
  return words;
}

std::string wordFrom(FuzzedDataProvider& data, const std::vector<std::string>& words) {
  if (data.ConsumeIntegralInRange<int>(0, 7) == 0) return data.ConsumeRandomLengthString(16);
  return words[data.ConsumeIntegralInRange<std::size_t>(0, words.size() - 1)];
}

std::string lineFrom(FuzzedDataProvider& data, const std::vector<std::string>& words) {
  switch (data.ConsumeIntegralInRange<int>(0, 9)) {
    case 0: {
      std::string tooLong(LONGEST_LINE + data.ConsumeIntegralInRange<std::size_t>(0, 2), 'x');
      return tooLong;
    }
    case 1: {
      std::string withNul("read\0now", 8);
      return withNul;
    }
    case 2:
      return data.ConsumeRandomLengthString(64);
    default:
      break;
  }
  std::string line = wordFrom(data, words);
  const int count = data.ConsumeIntegralInRange<int>(0, 4);
  for (int i = 0; i < count; ++i) line += " " + wordFrom(data, words);
  return line;
}

// No byte that would end a line or pass for a line's end: a tab is a field's end only.
bool oneLineEach(const std::vector<std::string>& lines) {
  return std::none_of(lines.begin(), lines.end(), [](const std::string& line) {
    return std::any_of(line.begin(), line.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20 && c != '\t'; });
  });
}

bool listedStatus(int status) {
  if (status == EXIT_INTERRUPTED) return true;
  return std::any_of(std::begin(EXIT_STATUSES), std::end(EXIT_STATUSES),
                     [&](const ExitStatusRow& row) { return row.status == status; });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  static const std::vector<std::string> words = vocabulary();
  FuzzedDataProvider data(bytes, size);
  FakeClock clock;
  RecordingHost host(nullptr, &clock);
  FuzzedDriver driver(data, host);
  const bool libraryThere = data.ConsumeIntegralInRange<int>(0, 15) != 0;
  host = RecordingHost(libraryThere ? &driver : nullptr, &clock);

  std::vector<CommandWord> commandLine;
  std::vector<std::string> plain;
  const int count = data.ConsumeIntegralInRange<int>(0, 6);
  for (int i = 0; i < count; ++i) {
    CommandWord word{wordFrom(data, words), data.ConsumeIntegralInRange<int>(0, 15) != 0};
    plain.push_back(word.text);
    commandLine.push_back(std::move(word));
  }
  const int lines = data.ConsumeIntegralInRange<int>(0, 8);
  for (int i = 0; i < lines; ++i) host.input.push_back(lineFrom(data, words));
  host.failOutput = data.ConsumeIntegralInRange<int>(0, 31) == 0;

  const int status = runQuorrelCliOn(commandLine, host);

  if (!listedStatus(status)) std::abort();
  // A refusal's status is 2, unless --json's line of it could not be written.
  const bool refused = !parseCommandLine(plain, commandTable()).command;
  if (refused && (host.loads != 0 || (status != EXIT_USAGE && !host.failOutput))) std::abort();
  if (!driver.allClosed()) std::abort();
  if (!oneLineEach(host.output) || !oneLineEach(host.errors)) std::abort();
  return 0;
}
