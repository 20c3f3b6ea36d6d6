// Feeds the whole console arbitrary input: command-line words (the tables' own words, device
// texts, pin words and durations, random bytes, words Windows could not give exactly), session
// lines (too long, with a NUL, random bytes), Ctrl+C and the end of input at any driver call,
// and arbitrary driver answers (records, statuses, levels, EEPROM words). Whatever comes:
// - the status is one the help lists, or Ctrl+C's;
// - a command line the fuzzer's own model knows to be wrong (no words, an unknown first word, an
//   unknown --option) loads no library and gets status 2 (1 when --json's line of it could not
//   be written);
// - an open is made only when its key names exactly one record of the listing before it, and
//   the device the driver opens by it is a board;
// - the bench changes between calls (boards pulled, plugged in ahead, swapped for another chip or
//   serial number at the same port, replugged, renamed, a serial number shared), and every open
//   of a run reaches one physical board, the one first opened: never another that has taken its
//   name, its serial number or its port, so no write reaches another board either;
// - every line written is one line: no control byte but a tab in it, no DEL, and no C1 or
//   bidirectional control in the code page it is in;
// - every call on a handle is on one that is open, and every handle opened is closed once.
// Memory is bounded by the fuzzer's own limits.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "cli/command_table.h"
#include "cli/framework/command_line.h"
#include "cli/framework/exit_status.h"
#include "cli/quorrel_cli.h"
#include "tests/support/fake_clock.h"
#include "tests/support/line_controls.h"
#include "tests/support/recording_host.h"

namespace {

const char* const TEXTS[] = {"B", "Twin", "USB Serial", "S1", "A1", ""};
constexpr std::uint32_t TYPE_CODES[] = {5, 6, 7, 8, 9, 0};
// After this many calls the driver presses Ctrl+C, so that a wait for levels that never come
// ends.
constexpr int MOST_CALLS = 400;
constexpr DriverStatus NOT_FOUND = 2;
constexpr DriverStatus INVALID_HANDLE = 1;

// The fuzzer's own model of what the driver matches and what a chip is, so that it judges the
// console by rules of its own, never by the code it judges.
std::string textOf(const char* field, std::size_t size) {
  return {field, strnlen(field, size)};
}
int chipOfCode(std::uint32_t code) {
  return code == 5 || code == 6 ? 1 : code == 8 ? 2 : code == 9 ? 3 : 0;
}

// A board on the bench: the physical thing (its number), and the record the driver lists for it.
struct Board {
  int id;
  DeviceInfoRecord record;
  std::string serial() const { return textOf(record.serialNumber, sizeof record.serialNumber); }
  std::string description() const { return textOf(record.description, sizeof record.description); }
  bool matches(const DeviceKey& key) const {
    switch (key.flags) {
      case OPEN_BY_SERIAL_NUMBER:
        return key.text && !serial().empty() && serial() == key.text;
      case OPEN_BY_DESCRIPTION:
        return key.text && description() == key.text;
      case OPEN_BY_LOCATION:
        return record.locationId == key.location;
    }
    return false;
  }
};

// A bench that changes between calls as boards are pulled, plugged in, swapped and replugged,
// as fast as a person can: a board takes a port, a serial number or a description that another
// had only at the start of a listing (build-list), never between a listing and an open. Boards
// that no listing could tell apart are never made: a board plugged in never has the chip and
// serial number of one pulled before, and a board whose chip and serial number another on the
// bench has too is never pulled, so that the two are always listed together.
class FuzzedDriver : public Driver {
 public:
  FuzzedDriver(FuzzedDataProvider& data, RecordingHost& host)
      : m_data(data), m_host(host), m_eeprom(data.ConsumeBool()) {
    const int boards = m_data.ConsumeIntegralInRange<int>(0, 5);
    for (int i = 0; i < boards; ++i) {
      m_bench.push_back(newBoard(randomLocation()));
      noteWhere(m_bench.back());
    }
  }

  DriverStatus buildList(std::uint32_t* count) override {
    called(true);
    *count = m_data.ConsumeIntegralInRange<int>(0, 7) != 0
                 ? static_cast<std::uint32_t>(m_bench.size())
                 : m_data.ConsumeIntegralInRange<std::uint32_t>(0, 6);
    return status();
  }

  DriverStatus copyList(DeviceInfoRecord* records, std::uint32_t* count) override {
    called(false);
    m_listed.clear();
    std::uint32_t delivered = std::min(*count, static_cast<std::uint32_t>(m_bench.size()));
    if (m_data.ConsumeIntegralInRange<int>(0, 7) == 0) {
      delivered = m_data.ConsumeIntegralInRange<std::uint32_t>(0, delivered);
    }
    for (std::uint32_t i = 0; i < delivered; ++i) {
      records[i] = m_bench[i].record;
      m_listed.push_back(m_bench[i]);
    }
    *count = delivered;
    return status();
  }

  DriverStatus open(const DeviceKey& key, DeviceHandle* handle) override {
    called(false);
    // The listing before the open must have named the board alone by this key.
    if (std::count_if(m_listed.begin(), m_listed.end(),
                      [&](const Board& board) { return board.matches(key); }) != 1) {
      std::abort();
    }
    const auto board = std::find_if(m_bench.begin(), m_bench.end(),
                                    [&](const Board& b) { return b.matches(key); });
    if (board == m_bench.end()) return NOT_FOUND;
    if (chipOfCode(board->record.typeCode) == 0) std::abort();       // a device of another kind
    if (m_firstOpened && *m_firstOpened != board->id) std::abort();  // another board
    m_firstOpened = board->id;
    const DriverStatus answer = status();
    if (answer != DRIVER_OK) return answer;
    // Each handle the address of a slot of its own, never used again.
    m_slots.emplace_back();
    *handle = &m_slots.back();
    m_open[*handle] = board->id;
    return DRIVER_OK;
  }

  DriverStatus setBitMode(DeviceHandle handle, std::uint8_t, std::uint8_t) override {
    return onTheBoard(handle);
  }

  DriverStatus getBitMode(DeviceHandle handle, std::uint8_t* state) override {
    *state = m_data.ConsumeIntegral<std::uint8_t>();
    return onTheBoard(handle);
  }

  DriverStatus close(DeviceHandle handle) override {
    mustBeOpen(handle);
    m_open.erase(handle);
    return status();
  }

  bool canReadEeprom() const override { return m_eeprom; }
  DriverStatus readEepromWord(DeviceHandle handle, std::uint32_t, std::uint16_t* word) override {
    *word = m_data.ConsumeIntegral<std::uint16_t>();
    return onTheBoard(handle);
  }

  bool allClosed() const { return m_open.empty(); }

 private:
  // Mostly success, so that commands get far; then any status.
  DriverStatus status() {
    return m_data.ConsumeIntegralInRange<int>(0, 7) != 0 ? DRIVER_OK
                                                         : m_data.ConsumeIntegral<DriverStatus>();
  }

  // No port holds two boards: a location is 0 (none given) or a port of its own.
  std::uint32_t randomLocation() {
    const auto location = m_data.ConsumeIntegralInRange<std::uint32_t>(0, 3);
    const bool taken = std::any_of(m_bench.begin(), m_bench.end(), [&](const Board& board) {
      return board.record.locationId == location;
    });
    return taken ? 0 : location;
  }

  Board newBoard(std::uint32_t location) {
    Board board{m_nextId++, {}};
    DeviceInfoRecord& record = board.record;
    record.typeCode =
        TYPE_CODES[m_data.ConsumeIntegralInRange<std::size_t>(0, std::size(TYPE_CODES) - 1)];
    record.flags = m_data.ConsumeIntegralInRange<std::uint32_t>(0, 1);
    record.locationId = location;
    copyText(record.serialNumber, sizeof record.serialNumber);
    copyText(record.description, sizeof record.description);
    return board;
  }

  void copyText(char* field, std::size_t size) {
    std::string text = m_data.ConsumeBool()
                           ? TEXTS[m_data.ConsumeIntegralInRange<std::size_t>(0, 5)]
                           : m_data.ConsumeBytesAsString(size);
    std::copy_n(text.begin(), std::min(text.size(), size), field);
  }

  static std::pair<int, std::string> chipAndSerial(const Board& board) {
    return {chipOfCode(board.record.typeCode), board.serial()};
  }
  bool hasTwinOnTheBench(const Board& board) const {
    return !board.serial().empty() &&
           std::count_if(m_bench.begin(), m_bench.end(), [&](const Board& other) {
             return chipAndSerial(other) == chipAndSerial(board);
           }) > 1;
  }
  bool portIsNoKey(const Board& board) const {
    return board.record.locationId == 0 ||
           std::count_if(m_bench.begin(), m_bench.end(), [&](const Board& other) {
             return other.record.locationId == board.record.locationId;
           }) > 1;
  }
  static std::tuple<int, std::string, std::uint32_t> whereOf(const Board& board) {
    return {chipOfCode(board.record.typeCode), board.serial(), board.record.locationId};
  }
  void noteWhere(const Board& board) { m_seenAt.insert(whereOf(board)); }
  // Whether the board may join the bench now: never the ghost of one pulled, nor at a port where
  // a board of its chip and serial number (or none) has been, which no listing could tell from
  // it; between a listing and an open, never with the text of a board that only its text can
  // open.
  bool mayArrive(const Board& board, bool atListing) const {
    if (!board.serial().empty() && m_pulled.count(chipAndSerial(board))) return false;
    if (m_seenAt.count(whereOf(board))) return false;
    if (atListing) return true;
    return std::none_of(m_bench.begin(), m_bench.end(), [&](const Board& other) {
      return portIsNoKey(other) && ((!board.serial().empty() && board.serial() == other.serial()) ||
                                    board.description() == other.description());
    });
  }
  void pull(std::size_t at) {
    if (!m_bench[at].serial().empty()) m_pulled.insert(chipAndSerial(m_bench[at]));
    m_bench.erase(m_bench.begin() + static_cast<std::ptrdiff_t>(at));
  }

  // Now and then the bench changes: a board pulled, one plugged in at a new port anywhere in the
  // driver's order, one replugged into a new port, and at a listing one swapped in place for
  // another chip or serial number, or one renamed.
  void changeTheBench(bool atListing) {
    if (m_data.ConsumeIntegralInRange<int>(0, 7) != 0) return;
    const int change = m_data.ConsumeIntegralInRange<int>(0, atListing ? 4 : 2);
    const std::size_t at =
        m_bench.empty() ? 0 : m_data.ConsumeIntegralInRange<std::size_t>(0, m_bench.size() - 1);
    if (change == 1) {
      Board board = newBoard(m_nextLocation++);
      if (mayArrive(board, atListing)) {
        noteWhere(board);
        m_bench.insert(m_bench.begin() + static_cast<std::ptrdiff_t>(std::min(at, m_bench.size())),
                       board);
      }
      return;
    }
    if (m_bench.empty()) return;
    Board& board = m_bench[at];
    switch (change) {
      case 0:
        if (!hasTwinOnTheBench(board)) pull(at);
        return;
      case 2:
        board.record.locationId = m_nextLocation++;
        noteWhere(board);
        return;
      case 3: {
        Board swapped = newBoard(board.record.locationId);
        if (chipAndSerial(swapped) == chipAndSerial(board) || hasTwinOnTheBench(board)) return;
        if (!mayArrive(swapped, true)) return;
        noteWhere(swapped);
        pull(at);
        m_bench.insert(m_bench.begin() + static_cast<std::ptrdiff_t>(at), swapped);
        return;
      }
      default:
        copyText(board.record.description, sizeof board.record.description);
        return;
    }
  }

  // Each call may bring Ctrl+C or the end of input, and a change of the bench.
  void called(bool atListing) {
    ++m_calls;
    const int event = m_data.ConsumeIntegralInRange<int>(0, 63);
    if (event == 0 || m_calls > MOST_CALLS) m_host.stopped = true;
    if (event == 1) m_host.callerGone = m_host.stopsAtEndOfInput;
    changeTheBench(atListing);
  }

  void mustBeOpen(DeviceHandle handle) {
    called(false);
    if (m_open.count(handle) == 0) std::abort();
  }

  // A call on the board a handle was opened on: it fails once the board is pulled.
  DriverStatus onTheBoard(DeviceHandle handle) {
    mustBeOpen(handle);
    const int id = m_open[handle];
    const bool there = std::any_of(m_bench.begin(), m_bench.end(),
                                   [&](const Board& board) { return board.id == id; });
    return there ? status() : INVALID_HANDLE;
  }

  FuzzedDataProvider& m_data;
  RecordingHost& m_host;
  bool m_eeprom;
  std::vector<Board> m_bench;   // in the driver's order
  std::vector<Board> m_listed;  // as the last copy-list delivered them
  std::set<std::pair<int, std::string>> m_pulled;
  std::set<std::tuple<int, std::string, std::uint32_t>> m_seenAt;
  std::optional<int> m_firstOpened;
  std::deque<char> m_slots;
  std::map<DeviceHandle, int> m_open;
  int m_nextId = 1;
  std::uint32_t m_nextLocation = 0x100;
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

// No byte that would end a line, pass for a line's end or rub out what came before (a tab is a
// field's end only), and no character a terminal or a reader takes for a control: in UTF-8 (the
// JSON lines, and every line where the code page is UTF-8) no C1 control and no bidirectional
// embedding, override or isolate; in code page 1252 none of the five bytes it reads as C1.
// `utf8Given` says whether a line is in UTF-8: true, false or (null) "when it is JSON".
bool oneLineEach(const std::vector<std::string>& lines, std::optional<bool> utf8Given) {
  return std::none_of(lines.begin(), lines.end(), [&](const std::string& line) {
    return holdsAControl(line, utf8Given ? *utf8Given : nlohmann::json::accept(line));
  });
}

// What the model knows of the command line, written down here rather than read from the
// tables it judges: the names a command line may start with, the options, and those of them that
// take the next word as their value.
constexpr const char* FIRST_WORDS[] = {"list",  "set",   "toggle",  "read",   "wait",
                                       "watch", "check", "session", "help",   "-h",
                                       "/h",    "/?",    "-?",      "--help", "--version"};
constexpr const char* OPTIONS[] = {"--serial",  "--location",      "--long",        "--all",
                                   "--timeout", "--every",         "--time",        "--for",
                                   "--until",   "--stop-on-error", "--exit-on-eof", "--lease",
                                   "--release", "--drive-pins",    "--json",        "--help"};
constexpr const char* WITH_A_VALUE[] = {"--serial", "--location", "--timeout",
                                        "--every",  "--for",      "--lease"};
constexpr const char* HELP_WORDS[] = {"help", "-h", "/h", "/?", "-?", "--help"};

template <std::size_t N>
bool among(const char* const (&names)[N], const std::string& word) {
  return std::any_of(std::begin(names), std::end(names),
                     [&](const char* name) { return word == name; });
}

std::string lower(std::string word) {
  for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return word;
}

// Whether the words can only be refused: none at all; or, with no word that asks for the help
// (which may be answered before what is wrong is read), a first word that starts no command
// line, or an option no row has, before any "--" and not the value of the option before it.
bool surelyRefused(const std::vector<std::string>& words) {
  if (words.empty()) return true;
  if (std::any_of(words.begin(), words.end(),
                  [](const std::string& word) { return among(HELP_WORDS, lower(word)); })) {
    return false;
  }
  const std::string first = lower(words.front());
  const bool command = among(FIRST_WORDS, first);
  if (!command && !among(OPTIONS, first)) return true;
  for (std::size_t i = command ? 1 : 0; i < words.size(); ++i) {
    const std::string word = lower(words[i]);
    if (word == "--") return false;
    const bool aValue = i > 0 && among(WITH_A_VALUE, lower(words[i - 1]));
    if (!aValue && word.rfind("--", 0) == 0 && !among(OPTIONS, word)) return true;
  }
  return false;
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
  host.utf8CodePage = data.ConsumeBool();

  const int status = runQuorrelCliOn(commandLine, host);

  if (!listedStatus(status)) std::abort();
  // A refusal's status is 2, unless --json's line of it could not be written.
  const bool refused = surelyRefused(plain);
  if (refused && (host.loads != 0 || (status != EXIT_USAGE && !host.failOutput))) std::abort();
  if (!driver.allClosed()) std::abort();
  // Standard output may be JSON, in UTF-8 whatever the code page; errors are always text.
  const bool json = std::find(plain.begin(), plain.end(), "--json") != plain.end();
  const std::optional<bool> outputInUtf8 = host.utf8CodePage ? std::optional<bool>(true)
                                           : json            ? std::nullopt
                                                             : std::optional<bool>(false);
  if (!oneLineEach(host.output, outputInUtf8) || !oneLineEach(host.errors, host.utf8CodePage))
    std::abort();
  return 0;
}
