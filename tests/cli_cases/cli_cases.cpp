/*
 * Holds what quorrel-cli is expected to do as data, with the comparisons that judge its output.
 * sharedCliCases pairs a simulated bench and a command line with the expected text, exit status
 * and driver calls; the help functions and the constants give long texts that cases share, and
 * small builders such as listed, transaction and concat put together the lists of calls.
 * jsonLinesDiffer compares JSON output by value and consoleLineFault judges the style of one
 * message line; both answer with an empty string when nothing is wrong, else with the reason.
 * Nothing here keeps state between calls.
 */
#include "tests/cli_cases/cli_cases.h"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>

namespace {

using Strings = std::vector<std::string>;

// After the window's words, what else quorrel-cli drives.
constexpr const char* ALSO_DRIVES =
    "quorrel-cli: quorrel-cli drives FT232H and X-series boards too, and none is attached; "
    "quorrel-cli list --all lists every device\n";

// The notice stands alone on its line because the bench is empty. With only devices of other kinds
// attached the first line goes on with their number and type codes, so those cases write it out
// and share just ALSO_DRIVES. With --json this text is still expected on standard error, beside []
// on standard output.
std::string noDevices() {
  // One side has to be a std::string, since two char pointers cannot be joined with +. The helps
  // below start with one for the same reason.
  return std::string("quorrel-cli: No FT232R or FT245R devices found.\n") + ALSO_DRIVES;
}
// The same words whichever half of the listing fails: the list case breaks copy-list and the read
// case breaks build-list, and the expected calls tell the two apart.
constexpr const char* LISTING_FAILED =
    "quorrel-cli: could not list the devices: the driver answered status 4 (I/O error); unplug "
    "the board and plug it back in\n";
// Begins with one of the notices in consoleLineFault, capital and full stop included, then a
// space. Changing the first sentence here means changing it there too, or the line is judged as
// ordinary text and refused for its capital.
constexpr const char* WRITE_FAILED =
    "quorrel-cli: Failed to write data to CBUS pins. The driver answered status 4 (I/O error); "
    "unplug the board and plug it back in\n";
// Expected of toggle as well as of read, since toggle reads the pins before it writes. A session
// gives the same sentences as an error: reply on standard output, so the session cases spell them
// out without the program's prefix.
constexpr const char* READ_FAILED =
    "quorrel-cli: Failed to read data from CBUS pins. The driver answered status 4 (I/O error); "
    "unplug the board and plug it back in\n";
// Serves a pin stuck low as well as one stuck high; standard output says which pin it is. There is
// no quoted text, driver status or command line in it, so consoleLineFault holds it to 80 columns:
// with the prefix it has 76.
constexpr const char* NOT_FOLLOWING =
    "quorrel-cli: some pins do not follow what is set; check without --drive-pins\n";

// Joins the parts in order and keeps repeats, which matters because a list of calls is a record of
// what happened: two listings in a row are written as two. An empty part adds nothing. A case can
// mix the helpers with lists written in place, as in concat({listed(), {"open B", "get",
// "close"}}).
Strings concat(std::initializer_list<Strings> parts) {
  Strings all;
  // The strings are copied, as the elements of an initializer list are const and cannot be moved
  // from.
  for (const Strings& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// What a command that names a device does first: list the attached devices.
Strings listed() {
  // A listing takes two calls: the first counts the devices and the second fetches their records.
  // With nothing attached the second is not expected, and a case then writes build-list alone. A
  // listing call that fails is written with failed after it, and nothing follows it.
  return {"build-list", "copy-list"};
}

// The calls of one transaction: open, the call, close.
Strings transaction(const std::string& device, const std::string& call) {
  // The device is written as the open names it. In the cases a board with a location other than 0
  // is opened as location 0x00000213, in eight digits; one without it but with a serial number as
  // serial M1; one with neither by its plain description. The call carries its own outcome, as in
  // set 0x00 failed, and the close is still expected after it. A failed open has no close, so
  // those cases do not use this helper.
  return {"open " + device, call, "close"};
}

Strings eepromRead(const std::string& device) {
  // The listing is part of the result, so a case uses it as its whole list of calls: 2 for the
  // listing, the open, 64 reads and the close, 68 in all.
  Strings calls{"open " + device};
  // All the reads are expected even when the image turns out blank or has a wrong checksum, as it
  // is read whole before it is judged. A read that fails ends the reading at once, so those cases
  // write one read-eeprom failed and the close themselves.
  calls.insert(calls.end(), 64, "read-eeprom");
  calls.emplace_back("close");
  return concat({listed(), calls});
}

// A check that drives the pins: for each pin a write driving it alone High and a read, then Low
// and a read, then the last write making every pin an input; each open after a listing that
// finds the board again.
Strings drivingCheck(const std::string& device) {
  // This first listing is the one that picks the device; each open after it has a listing of its
  // own. When the first open fails, the expected calls are therefore two listings and the failed
  // open.
  Strings calls = listed();
  // The upper four bits of a mask make pins outputs and the lower four give their levels, bit 0
  // being the first pin. 0x22 drives CBUS1 High (output bit 1, level bit 1) and 0x20 drives it
  // Low, while the other three pins are inputs. A pin is thus tried at both levels before the next
  // one's turn.
  for (const char* mask : {"0x11", "0x10", "0x22", "0x20", "0x44", "0x40", "0x88", "0x80"}) {
    // Each mask adds 10 calls: a listing and a transaction for the write, then a listing and a
    // transaction for the read. Over 8 masks that is 80.
    calls = concat({calls, listed(), transaction(device, std::string("set ") + mask), listed(),
                    transaction(device, "get")});
  }
  // Mask 0x00 has no output bits, so the board is left undriven. With the first listing and this
  // last write the list comes to 2 + 80 + 5 = 87 calls. It is the same for a board with a pin that
  // does not follow, because the check goes on through the other pins and ends with the same
  // write.
  return concat({calls, listed(), transaction(device, "set 0x00")});
}

// A board of each chip quorrel-cli drives, and devices of codes it never opens.
Strings chips() {
  // The order is neither that of the codes nor that of the names, so a list that comes out as
  // Basic X, Classic, Hi-speed, Listed shows that it was sorted and that codes 0, 4, 7 and 10 were
  // left out. Each location ends in the device's code in decimal digits, 0x0208 for code 8 and
  // 0x0210 for code 10, which makes an open in the expected calls easy to trace to its device.
  // Levels 0x5 make the first and third pins High.
  return {"device 0 \"Zero\" serial=Z0 location=0x0200",
          "device 8 \"Hi-speed\" serial=H8 location=0x0208 inputs=0x5",
          "device 4 \"Four\" serial=F4 location=0x0204",
          "device 5 \"Classic\" serial=R5 location=0x0205 inputs=0x5",
          "device 9 \"Basic X\" serial=X9 location=0x0209 inputs=0x5",
          "device 7 \"Seven\" serial=S7 location=0x0207",
          "device 6 \"Listed\" serial=R6 location=0x0206",
          "device 10 \"Ten\" serial=T10 location=0x0210"};
}

// The reason goes on one line and the pointer to the help on a second, each with the program's
// prefix; the status beside it in the cases is 2. With --json the same reason is also expected in
// the error object on standard output. In a session such an error is a reply line that starts with
// error: and has neither prefix nor pointer.
std::string usageError(const std::string& reason) {
  return "quorrel-cli: " + reason + "\nquorrel-cli: see quorrel-cli --help\n";
}

// A device of another kind listed before a board with the same description and serial number:
// the driver's open by either text would take the other one.
Strings twins() {
  // Only the location tells the two apart, so a command that names either text is refused and the
  // advice gives --location alone; a pair with different serial numbers is offered --serial too.
  // Levels 0x3 belong to the device of code 6: reading location 0x0102 has to show CBUS0 and CBUS1
  // High and the other two Low, where the default levels would show all four High.
  return {"device 7 \"Twin\" serial=SHARED01 location=0x0101",
          "device 6 \"Twin\" serial=SHARED01 location=0x0102 inputs=0x3"};
}

// Five fields, a tab apart: serial number, location, use, description and chip. The device of code
// 7 is a candidate too, since it is what makes the name ambiguous. The two spaces after the prefix
// mark a candidate line for consoleLineFault, which then leaves the fields unjudged.
constexpr const char* TWIN_CANDIDATES =
    "quorrel-cli:   SHARED01\t0x0101\tfree\tTwin\tother-kind\n"
    "quorrel-cli:   SHARED01\t0x0102\tfree\tTwin\tFT232R/FT245R\n";

// The lines of a text, each without its line ending.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  // An empty text has no lines, and a final line ending does not start another: "a\n" gives one
  // line and "a\n\nb" gives three, the middle one empty.
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    // A last line without an ending still counts, so a text is split alike with and without it.
    // The next start then lies one past the end, which stops the loop.
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    // Text with \r\n endings is to compare equal to the \n of the cases. One \r is dropped, at the
    // end of the line; any other stays part of the line.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    at = end + 1;
  }
  return lines;
}

}  // namespace

// Looks for --json, in capitals or not, among the words before the first "--". For the words
// --json read -- --json the answer is yes because of the first one; for read -- --json it is no,
// as the last word is a description there. With no "--" among them, find returns the end and all
// the words are searched.
bool asksForJson(const CliCase& c) {
  // Only an option asks: no word after "--" is one.
  const auto options = std::find(c.words.begin(), c.words.end(), "--");
  // The word is taken by value because it is put into lower case in place, and the case's own
  // words have to stay as written.
  return std::any_of(c.words.begin(), options, [](std::string word) {
    // tolower has no defined result for most negative values, and some cases hold bytes such as
    // \xE9, which are negative where char is signed; hence the cast.
    for (char& ch : word) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    // The whole word has to match, so --JSON asks for it and a description that merely contains
    // json does not.
    return word == "--json";
  });
}

namespace {

// Declared ahead of its body because it and sameField call each other to go down through nested
// values.
bool sameValue(const nlohmann::json& want, const nlohmann::json& got);

// A time measured from the clock ("after_ms", "since_write_ms", "t_ms") may be longer than the
// case's, never shorter.
bool sameField(const std::string& key, const nlohmann::json& want, const nlohmann::json& got) {
  // A timeout of 1ms is expected as after_ms 1, while a busy machine may well report 3. every_ms
  // is the period in use and not a measurement, so it is left out here and has to be equal.
  const bool measured = key == "after_ms" || key == "since_write_ms" || key == "t_ms";
  // A measured field that is not a number on both sides gets no such leeway and goes on to the
  // plain comparison.
  if (measured && want.is_number() && got.is_number()) {
    // Read as double, so a whole number and one with a fraction can be compared. An expected 1
    // accepts 1 and 17 and refuses 0.
    return got.get<double>() >= want.get<double>();
  }
  return sameValue(want, got);
}

// Whether a JSON value is the one a case expects: equal, but for the times the clock measured.
bool sameValue(const nlohmann::json& want, const nlohmann::json& got) {
  // Fields are paired by their key, so the order in which the output writes them does not matter.
  if (want.is_object() && got.is_object()) {
    // Without this an extra field in the output would go unnoticed, as the loop walks the expected
    // ones only. Equal counts and each expected key present together mean that both objects have
    // the same keys.
    if (want.size() != got.size()) return false;
    for (auto field = want.begin(); field != want.end(); ++field) {
      // contains has to come first: the [] of a const json cannot add a missing key and has no
      // defined result for one.
      if (!got.contains(field.key()) || !sameField(field.key(), *field, got[field.key()])) {
        return false;
      }
    }
    return true;
  }
  // Elements are paired by position, so order counts here: a list's records and a refusal's
  // candidates have to come in the expected order. An object inside an array goes through the same
  // rules again, with the leeway for measured times.
  if (want.is_array() && got.is_array()) {
    // Keeps got[i] within range below, and refuses a list that is longer than expected as well as
    // one that is shorter.
    if (want.size() != got.size()) return false;
    for (std::size_t i = 0; i < want.size(); ++i) {
      if (!sameValue(want[i], got[i])) return false;
    }
    return true;
  }
  // Reached by plain values and by two values of different kinds, such as an object against an
  // array, which are unequal. Numbers compare by value, so 1 and 1.0 are the same.
  return want == got;
}

}  // namespace

std::string jsonLinesDiffer(const std::string& expected, const std::string& actual) {
  const std::vector<std::string> want = linesOf(expected);
  const std::vector<std::string> got = linesOf(actual);
  // The counts are settled first, which makes got[i] valid for each expected line. The message
  // carries the whole output, since a count alone would not show which line is missing or too
  // many.
  if (want.size() != got.size()) {
    return std::to_string(got.size()) + " lines, not " + std::to_string(want.size()) + ":\n" +
           actual;
  }
  for (std::size_t i = 0; i < want.size(); ++i) {
    // With exceptions turned off, a line that does not parse gives a discarded value instead of
    // throwing. An empty line in the output is caught by this too, being no JSON.
    const nlohmann::json value = nlohmann::json::parse(got[i], nullptr, false);
    if (value.is_discarded()) return "line " + std::to_string(i + 1) + " is no JSON: " + got[i];
    // An expected line that does not parse comes out discarded as well and does not equal the
    // valid value beside it, so a mistyped case is reported as a difference and does not pass by
    // accident.
    if (!sameValue(nlohmann::json::parse(want[i], nullptr, false), value)) {
      return "line " + std::to_string(i + 1) + " is " + got[i] + ", not " + want[i];
    }
  }
  return "";
}

// Judges one line by the style of the program's messages: the prefix, no capital at the start, no
// full stop at the end, no more than 80 columns. The order of the tests is part of the rule: texts
// that may break the style return early, so that the tests after them can be strict. Empty means
// no fault; else the answer is the reason, followed by the line itself.
std::string consoleLineFault(const std::string& line) {
  const std::string prefix = "quorrel-cli: ";
  // Searching backwards from position 0 can match at the very start only, which makes this a test
  // of how the line begins. The prefix further along in the line does not count.
  if (line.rfind(prefix, 0) != 0) return "no prefix: " + line;
  const std::string text = line.substr(prefix.size());
  // These sentences start with a capital and end with a full stop, both of which the tests further
  // down refuse, so they have to be accepted before those are reached.
  const char* const dialogNotices[] = {"No FT232R or FT245R devices found.",
                                       "Failed to write data to CBUS pins.",
                                       "Failed to read data from CBUS pins."};
  // The notice whole, alone or with what follows it: what else is attached, for a list that found
  // no board; what the driver answered, for a failed call.
  for (const char* notice : dialogNotices) {
    // The added space makes the notice end where it should: text that runs on directly after the
    // full stop is not accepted here, and then fails for its capital letter.
    if (text == notice || text.rfind(std::string(notice) + " ", 0) == 0) return "";
  }
  // The library notices are the dialog's too: whole sentences that name the library.
  if (text.rfind("The driver library", 0) == 0 || text.rfind("The FTD2XX.dll", 0) == 0) return "";
  // Has to stand before the capital, full stop and length tests, as a candidate carries a device's
  // own serial number and description, which follow no style.
  if (text.rfind("  ", 0) == 0) return "";  // a candidate, in list --long's form
  // Also guards the reads of the first and the last character below, neither of which an empty
  // text has.
  if (text.empty()) return "empty: " + line;
  // A message may start with a pin's name, as in "CBUS1 is not an I/O pin; set it to io", hence
  // the exception. The cast keeps isupper defined for bytes from 0x80 up.
  if (std::isupper(static_cast<unsigned char>(text[0])) && text.rfind("CBUS", 0) != 0) {
    return "starts with a capital: " + line;
  }
  // Just the last character is looked at, so a full stop inside the line, as in a file name or a
  // version number, passes.
  if (text.back() == '.') return "ends with a full stop: " + line;
  // Outside text (the user's, the driver's and its status), and a command line to copy, are not
  // broken.
  const bool outsideText = text.find_first_of("'\"") != std::string::npos ||
                           text.find("the location 0x") != std::string::npos ||
                           text.find("the driver answered") != std::string::npos ||
                           text.find("quorrel-cli ") != std::string::npos;
  // The prefix counts towards the 80, and a line of exactly 80 passes. The size is in bytes, which
  // equals the columns only while each character takes one byte.
  if (!outsideText && line.size() > 80) return "longer than 80 columns: " + line;
  return "";
}

// Each row has the code, the words a message uses for it and the advice that ends the message.
// Code 0 is not among them because it is the driver's FT_OK. Most rows advise replugging; 2, 3, 14
// and 15 differ, as a board that is gone, one that will not open and an EEPROM that is absent or
// not programmed each need something else done.
std::vector<StatusWords> driverStatuses() {
  // Code 42 stands for a status without a name: its words are the number alone, and it still gets
  // the general advice. The words of these rows also appear written out in the cases, for example
  // those of status 4 in LISTING_FAILED and those of status 14 in the check of an EEPROM that is
  // not there, so a changed row has to be changed there as well.
  return {
      {1, "status 1 (invalid handle)", "unplug the board and plug it back in"},
      {2, "status 2 (device not found)", "unplugged? check the cable, then quorrel-cli list"},
      {3, "status 3 (device not opened)",
       "another program may have it open, or its driver is the serial-port one only"},
      {4, "status 4 (I/O error)", "unplug the board and plug it back in"},
      {5, "status 5 (insufficient resources)", "unplug the board and plug it back in"},
      {6, "status 6 (invalid parameter)", "unplug the board and plug it back in"},
      {7, "status 7 (invalid baud rate)", "unplug the board and plug it back in"},
      {8, "status 8 (device not opened for erase)", "unplug the board and plug it back in"},
      {9, "status 9 (device not opened for write)", "unplug the board and plug it back in"},
      {10, "status 10 (failed to write to the device)", "unplug the board and plug it back in"},
      {11, "status 11 (EEPROM read failed)", "unplug the board and plug it back in"},
      {12, "status 12 (EEPROM write failed)", "unplug the board and plug it back in"},
      {13, "status 13 (EEPROM erase failed)", "unplug the board and plug it back in"},
      {14, "status 14 (EEPROM not present)",
       "program the EEPROM with the device maker's tool, then replug"},
      {15, "status 15 (EEPROM not programmed)",
       "program the EEPROM with the device maker's tool, then replug"},
      {16, "status 16 (invalid arguments)", "unplug the board and plug it back in"},
      {17, "status 17 (not supported)", "unplug the board and plug it back in"},
      {18, "status 18 (other error)", "unplug the board and plug it back in"},
      {19, "status 19 (device list not ready)", "unplug the board and plug it back in"},
      {42, "status 42", "unplug the board and plug it back in"},
  };
}

namespace {

// What the helps share, each as it is written in them.
constexpr const char* SESSION_USAGE =
    R"(  quorrel-cli session DEVICE [--stop-on-error] [--exit-on-eof]
        [--lease DURATION] [--release] [--json]
      hold the device open and take one command a line on standard input, each
      answered by one line (ok, error: or timeout:; with --json one object whose
      "line" is the number of the input line it answers, every line read
      counted, blank lines and comments too); the commands are
        set CBUSn=high|low|in ... [DURATION CBUSn=... ...]
            as set, but only the pins named change
        toggle CBUSn ...
            as toggle, but only the pins named change
        read [CBUSn ...]
            ok and the levels, of the pins named if any
        wait CBUSn=high|low ... [--timeout DURATION] [--every DURATION] [--time]
            as wait
        sleep DURATION
            ok once that long has passed
        quit
            ok, close the device and end
        version
            ok and quorrel-cli's version
        help
            ok and the session's commands
)";
// Ends without a full stop or line ending so that a help can carry the sentence on: waitHelp adds
// status 4 to its last line, while the helps of set, read and toggle close it with a line ending.
// Those of check, session and list give some statuses other meanings and have their own text.
constexpr const char* PIN_STATUSES =
    R"(exit status: 0 done; 1 no board or more than one matched, the board could not be
opened or driven, or the result could not be written; 2 a usage error, and
nothing was opened; 3 the driver library could not be loaded)";
// Ends with a line ending, so the row of the next option can follow directly. The help of list
// leaves it out, as list takes no DEVICE.
constexpr const char* DEVICE_OPTIONS = R"(  --serial SERIAL      the device with this serial number
  --location LOCATION  the device in this USB port, by its location id (0x0213)
)";
// Shared by the helps of the single commands. helpText has a row of its own instead, which names
// the commands that take --json.
constexpr const char* JSON_OPTION =
    R"(  --json               write the result, or the error, as one line of JSON
)";
// Ends without punctuation, as the help that uses it decides what follows: a semicolon where
// DURATION is defined next, a full stop where this is the last definition. The ACBUS names stand
// for the same four bits as CBUS0 to CBUS3, in that order: ACBUS5=low with ACBUS9=high is expected
// as mask 0x98, outputs 0 and 3 with bit 3 High.
constexpr const char* PIN_WORDS =
    R"(CBUSn is a pin, CBUS0, CBUS1, CBUS2 or CBUS3 (on an FT232H ACBUS5, ACBUS6,
ACBUS8 or ACBUS9))";
// Followed by a semicolon where the pins are defined after it, and by a full stop in the help of
// check, whose words name no pins.
constexpr const char* DEVICE_WORDS =
    R"(DEVICE is a DESCRIPTION, --serial SERIAL or --location LOCATION)";
// Brings its own full stop and line ending, so it has to come last among the definitions.
constexpr const char* DURATION_WORDS =
    R"(DURATION is a whole number of ms or s, from 1ms to 3600s (100ms, 2s).
)";

}  // namespace

// Built from the same pieces as the helps of single commands, so changing a shared row changes
// both expectations together. SESSION_USAGE fits into the middle because it begins at the indent
// of the other commands and ends with a line ending. The same text is expected for /?, -?, -h, /h
// and help, and for help help, so the spelling of the request makes no difference.
std::string helpText() {
  // The whole help as a user reads it: a change to any row shows here.
  return std::string(R"(usage:
  quorrel-cli list [--long] [--all] [--json]
      print the attached boards: FT232R and FT245R (driver type code 5 or 6),
      FT232H (8, its pins ACBUS5, ACBUS6, ACBUS8 and ACBUS9) and X-series (9);
      --long adds each one's serial number, location, whether another program
      has it open, and its chip; --all shows every device and the code it
      reports
  quorrel-cli set DEVICE [CBUSn=high|low|in ...] [DURATION CBUSn=... ...]
        [--json]
      drive the pins in one write; a pin not named is an input; a DURATION
      between two groups makes the next group a new write that much later
  quorrel-cli toggle DEVICE CBUSn ... [--json]
      read the pins, then drive each pin named to the other level, in one write;
      a pin not named is an input
  quorrel-cli read DEVICE [CBUSn ...] [--json]
      print the levels of the four pins, or of the pins named only, in one read
  quorrel-cli wait DEVICE CBUSn=high|low ... [--timeout DURATION]
        [--every DURATION] [--time] [--json]
      read the pins at once, then every 10ms (or --every), until each pin named
      reads its level; print the levels; --timeout gives up with status 4
  quorrel-cli watch DEVICE [--until CBUSn=high|low ...] [--every DURATION]
        [--for DURATION] [--exit-on-eof] [--lease DURATION] [--json]
      read the pins at once, then every 10ms (or --every); print the levels with
      t=0ms, then each change as it comes (t=1234ms ... changed=CBUS1); a change
      shorter than the period can be missed; it drives nothing
  quorrel-cli check DEVICE [--drive-pins] [--json]
      read each pin's function from the EEPROM, driving nothing, and say
      whether all four are I/O pins; with --drive-pins, drive each pin high
      and low in turn instead and say which pins follow
)") + SESSION_USAGE +
         R"(  quorrel-cli SUBCOMMAND --help
      print SUBCOMMAND's help, with examples, instead of running it
  quorrel-cli --help (also -h, /h, /?, -?, help)
      print this help
  quorrel-cli --version [--json]
      print the version
options:
)" + DEVICE_OPTIONS +
         R"(  --long               list: add each one's serial number, location and use
  --all                list: every device the driver reports, of any kind, in
                       the driver's order, each with its type code first
  --timeout DURATION   wait: give up after this long, with status 4
  --every DURATION     wait, watch: read this often (10ms when not given)
  --time               wait: end the levels line with when they came:
                       after=212ms from the first read (and since-write=215ms in
                       a session, from its last write)
  --for DURATION       watch: end after this long
  --until              watch: end once the levels after it are read: --until
                       CBUS2=high
  --stop-on-error      session: end at the first reply that is not ok
  --exit-on-eof        watch, session: end as soon as standard input ends, even
                       in the middle of a command (a session then ends with
                       status 1, as for a lease); use it when a program drives
                       it
  --lease DURATION     watch, session: end, as --exit-on-eof does, when nothing
                       has come on standard input for this long; any byte renews
                       it, a blank line too
  --release            session: make every pin an input before the session
                       closes the device
  --drive-pins         check: drive each pin in turn, not read the EEPROM
  --json               list, set, toggle, read, wait, watch, check, session:
                       write the result, or the error, as one line of JSON
)" + DEVICE_WORDS +
         ";\n" + PIN_WORDS + ";\n" + DURATION_WORDS +
         R"(-- ends the options: a DESCRIPTION that starts with - goes after it, as in
quorrel-cli read -- -rig.
exit status: 0 done; 1 a device operation failed, no device or more than one
matched, a check found pins that are not I/O pins, or the result could not be
written; 2 a usage error; 3 the driver library could not be loaded; 4 a wait
timed out
)";
}

namespace {

// Each subcommand's own help, as a user reads it.
std::string setHelp() {
  // Four cases expect this text: set --help, help set, --help set and /? SET, so neither the order
  // of the two words nor capitals matter. DURATION is defined here because set can be given a
  // sequence: in the second example 200ms lies between two writes, the first driving CBUS2 low and
  // the second driving it high.
  return std::string(R"(usage:
  quorrel-cli set DEVICE [CBUSn=high|low|in ...] [DURATION CBUSn=... ...]
        [--json]
      drive the pins in one write; a pin not named is an input; a DURATION
      between two groups makes the next group a new write that much later
options:
)") + DEVICE_OPTIONS +
         JSON_OPTION + DEVICE_WORDS + ";\n" + PIN_WORDS + ";\n" + DURATION_WORDS +
         R"(examples:
  quorrel-cli set "Relay board" CBUS0=high CBUS1=low
  quorrel-cli set --serial A10K1234 CBUS2=low 200ms CBUS2=high
  quorrel-cli set --serial HS01 ACBUS8=high ACBUS9=in
)" + PIN_STATUSES +
         "\n";
}

// Read takes no DURATION, so the text after PIN_WORDS starts with the full stop that ends the
// definitions. Its case has a board attached and yet expects no driver calls, because help is
// answered before anything is listed.
std::string readHelp() {
  // Naming pins narrows what is printed and not what is read: the cases expect a single get for
  // one pin as for four. The levels come out in the board's own order, so in a session read CBUS2
  // cbus1 answers with CBUS1 first.
  return std::string(R"(usage:
  quorrel-cli read DEVICE [CBUSn ...] [--json]
      print the levels of the four pins, or of the pins named only, in one read
options:
)") + DEVICE_OPTIONS +
         JSON_OPTION + DEVICE_WORDS + ";\n" + PIN_WORDS +
         R"(.
examples:
  quorrel-cli read "Relay board"
  quorrel-cli read --serial A10K1234 CBUS2 --json
)" + PIN_STATUSES +
         "\n";
}

// Has its own exit statuses, since 1 also tells that a pin is not an I/O pin or does not follow,
// and 3 also covers a library that cannot read the EEPROM. One command checks in two ways, so the
// statuses say what they mean with --drive-pins and without it.
std::string checkHelp() {
  // Driving nothing shows in the expected calls: an open, the EEPROM reads and a close, with no
  // set among them. An FT232H or X-series board is refused after the listing and before an open,
  // and the message then gives the command line with --drive-pins that does work for it.
  return std::string(R"(usage:
  quorrel-cli check DEVICE [--drive-pins] [--json]
      read each pin's function from the EEPROM, driving nothing, and say
      whether all four are I/O pins; with --drive-pins, drive each pin high
      and low in turn instead and say which pins follow
options:
)") + DEVICE_OPTIONS +
         R"(  --drive-pins         drive each pin in turn, not read the EEPROM
)" + JSON_OPTION +
         DEVICE_WORDS + R"(.
examples:
  quorrel-cli check "Relay board"
  quorrel-cli check --serial A10K1234 --drive-pins
exit status: 0 all four are I/O pins (with --drive-pins, all four follow); 1 a
pin is not an I/O pin (with --drive-pins, does not follow), no board or more
than one matched, the board could not be opened or its EEPROM read, or the
result could not be written; 2 a usage error, and nothing was opened; 3 the
driver library could not be loaded, or (without --drive-pins) it cannot read the
EEPROM
)";
}

// Its last piece starts with a semicolon that carries the sentence of PIN_STATUSES on to status 4.
// That status tells a script that the levels did not come in time, apart from the 1 of a board
// that failed. A wait that timed out is still expected to print the levels it last read on
// standard output, with the pins it was waiting for on standard error.
std::string waitHelp() {
  // The two times count from different moments: after from the first read of the wait, since-write
  // from the last write of the session. In JSON they are after_ms and since_write_ms, two of the
  // fields that sameField lets run longer than a case expects.
  return std::string(R"(usage:
  quorrel-cli wait DEVICE CBUSn=high|low ... [--timeout DURATION]
        [--every DURATION] [--time] [--json]
      read the pins at once, then every 10ms (or --every), until each pin named
      reads its level; print the levels; --timeout gives up with status 4
options:
)") + DEVICE_OPTIONS +
         R"(  --timeout DURATION   give up after this long, with status 4
  --every DURATION     read this often (10ms when not given)
  --time               end the levels line with when they came: after=212ms from
                       the first read (and since-write=215ms in a session, from
                       its last write)
)" + JSON_OPTION +
         DEVICE_WORDS + ";\n" + PIN_WORDS + ";\n" + DURATION_WORDS +
         R"(examples:
  quorrel-cli wait "Board under test" CBUS2=high --timeout 5s
  quorrel-cli wait --location 0x0213 ACBUS9=low --every 1ms --time
)" + PIN_STATUSES +
         R"(; 4 the levels had
not come when --timeout ran out
)";
}

// Put together as readHelp is, with the full stop after PIN_WORDS. The usage shows the one
// difference in the words: read may be given no pins and then shows all four, while toggle needs
// at least one and answers a command without any with a usage error.
std::string toggleHelp() {
  // The read and the write share one open, so the levels turned over are the ones just read: the
  // expected calls are open, get, set and close. When the read fails no set follows, since there
  // is no level to turn over.
  return std::string(R"(usage:
  quorrel-cli toggle DEVICE CBUSn ... [--json]
      read the pins, then drive each pin named to the other level, in one write;
      a pin not named is an input
options:
)") + DEVICE_OPTIONS +
         JSON_OPTION + DEVICE_WORDS + ";\n" + PIN_WORDS +
         R"(.
examples:
  quorrel-cli toggle "Relay board" CBUS1
  quorrel-cli toggle --serial HS01 ACBUS5 ACBUS6
)" + PIN_STATUSES +
         "\n";
}

// Usage and commands come from SESSION_USAGE, which helpText shows as well; the lines after it are
// indented to go on under the same paragraph. The session cases check the rules given there: the
// ready line first, no reply to a blank line or a comment, and a status taken from the first reply
// that was not ok. A wait that times out before an unknown command thus ends with 4 and not with
// 2.
std::string sessionHelp() {
  // A session holds one open for all its lines until a call fails. It then closes the device, and
  // the next command lists again, opens it anew and writes the last mask before its own work. In
  // the case where CBUS0 was set low, the calls after the new open are set 0x10, which restores
  // that pin, and set 0x30, which adds CBUS1=low.
  return std::string(R"(usage:
)") + SESSION_USAGE +
         R"(      a blank line, or one whose first character other than a space is #, gets
      no reply; a line longer than 4096 bytes, or holding a NUL, gets error:.
      Once the device is open, the first line written is ready, a tab and the
      board as list --long gives it (serial, location, use, description and
      chip, a tab apart), or with --json {"ready": {...}} with the chip and its
      pin names. The first reply that was not ok gives the exit status, and
      --stop-on-error ends there
options:
)" + DEVICE_OPTIONS +
         R"(  --stop-on-error      end at the first reply that is not ok
  --exit-on-eof        end as soon as standard input ends, even in the middle of
                       a command (a session then ends with status 1, as for a
                       lease); use it when a program drives it
  --lease DURATION     end, as --exit-on-eof does, when nothing has come on
                       standard input for this long; any byte renews it, a blank
                       line too
  --release            make every pin an input before the session closes the
                       device
)" + JSON_OPTION +
         DEVICE_WORDS + ";\n" + PIN_WORDS + ";\n" + DURATION_WORDS +
         R"(examples:
  quorrel-cli session "Relay board" < steps.txt
  quorrel-cli session --serial A10K1234 --json --exit-on-eof --release
exit status: 0 every reply was ok; 1 no board or more than one matched, a
command failed on the board, a reply could not be written, or the end of input
(with --exit-on-eof) or the lease cut a command short; 2 the session's words, or
a line, were not understood; 3 the driver library could not be loaded; 4 a wait
timed out
)";
}

// List names no device, so neither DEVICE_OPTIONS nor DEVICE_WORDS is used. Status 1 covers an
// empty result as well: with --json the output is then a valid [] and the status is still 1, so a
// script can test either.
std::string listHelp() {
  // The order differs between the two forms. Without --all the boards are sorted by description
  // without regard to case, so beta comes before delta and delta before Gamma. With --all the
  // driver's order is kept, devices of other kinds are shown too, and each line starts with the
  // type code.
  return std::string(R"(usage:
  quorrel-cli list [--long] [--all] [--json]
      print the attached boards: FT232R and FT245R (driver type code 5 or 6),
      FT232H (8, its pins ACBUS5, ACBUS6, ACBUS8 and ACBUS9) and X-series (9);
      --long adds each one's serial number, location, whether another program
      has it open, and its chip; --all shows every device and the code it
      reports
options:
  --long               add each one's serial number, location and use
  --all                every device the driver reports, of any kind, in the
                       driver's order, each with its type code first
)") + JSON_OPTION +
         R"(examples:
  quorrel-cli list --long
  quorrel-cli list --all --json
exit status: 0 done; 1 no board is attached, the driver could not list the
devices, or the list could not be written; 2 a usage error; 3 the driver library
could not be loaded
)";
}

}  // namespace

// Each case gives, in order, a title, the bench as scenario lines, the command's words, standard
// output, standard error, the exit status and the driver calls; a session case adds the lines it
// is sent. The bench is in the format that parseScenario reads, so a quote inside a description is
// escaped once for the scenario and again for C++. An empty list of calls means that the driver is
// not asked at all, which the helps and the usage errors found from the words alone expect.
std::vector<CliCase> sharedCliCases() {
  // A plain board without a serial number and with location 0, so the cases open it by its
  // description. Usage errors have it attached as well: their empty list of calls then shows that
  // the command was refused although there was a board to open.
  const Strings relay{"device 6 \"Relay board\""};
  // A write is expected as one mask, outputs in the upper four bits and levels in the lower.
  // CBUS1=high with cbus3=LOW gives outputs 0xA and levels 0x2, so 0xA2. Toggling CBUS0 and CBUS1
  // from levels 0x5 gives 0x32: CBUS0 goes Low, CBUS1 goes High and the other two become inputs.
  // In a session the pins not named keep their setting, so after 0x99 a toggle of CBUS0 alone
  // writes 0x98, with CBUS3 still driven High.
  return {
      // list
      {"list: boards of both codes sorted without regard to case, duplicates kept, other kinds "
       "left out",
       {"device 6 \"beta\"", "device 7 \"Dual port A\"", "device 6 \"Alpha\"", "device 5 \"Gamma\"",
        "device 6 \"Alpha\"", "device 5 \"delta\""},
       {"list"},
       "Alpha\nAlpha\nbeta\ndelta\nGamma\n",
       "",
       0,
       listed()},
      {"list: only a board of type 5",
       {"device 5 \"My Board\" serial=M1"},
       {"list"},
       "My Board\n",
       "",
       0,
       listed()},
      {"list: one device of another kind only",
       {"device 7 \"Dual port A\""},
       {"list"},
       "",
       std::string("quorrel-cli: No FT232R or FT245R devices found. 1 device of another kind is "
                   "attached (type code 7): see quorrel-cli list --all\n") +
           ALSO_DRIVES,
       1,
       listed()},
      {"list: devices of other kinds only",
       {"device 10 \"Hi-speed\"", "device 7 \"Dual port A\"", "device 10 \"Hi-speed\""},
       {"list", "--long"},
       "",
       std::string("quorrel-cli: No FT232R or FT245R devices found. 3 devices of other kinds are "
                   "attached (type codes 7 and 10): see quorrel-cli list --all\n") +
           ALSO_DRIVES,
       1,
       listed()},
      {"list: nothing attached", {}, {"list"}, "", noDevices(), 1, {"build-list"}},
      {"list: the listing fails",
       {"device 6 \"B\"", "fail-copy-list"},
       {"list"},
       "",
       LISTING_FAILED,
       1,
       {"build-list", "copy-list failed"}},
      {"list --long: four fields, control bytes as '?', other kinds left out",
       {"device 6 \"USB Serial\" serial=A10K1234 location=0x0213",
        "device 6 \"Bench\tboard\" location=0x12345 in-use", "device 7 \"Dual port A\" serial=D1",
        "device 6 \"USB Serial\" serial=0123456789ABCDEF location=0x0214"},
       {"list", "--long"},
       "-\t0x12345\tin-use\tBench?board\tFT232R/FT245R\nA10K1234\t0x0213\tfree\tUSB "
       "Serial\tFT232R/FT245R\n"
       "0123456789ABCDEF\t0x0214\tfree\tUSB Serial\tFT232R/FT245R\n",
       "",
       0,
       listed()},
      // set and read
      {"set: two pins named",
       relay,
       {"set", "Relay board", "CBUS1=high", "cbus3=LOW"},
       "",
       "",
       0,
       concat({listed(), transaction("Relay board", "set 0xA2")})},
      {"set: none named, all inputs",
       relay,
       {"set", "Relay board"},
       "",
       "",
       0,
       concat({listed(), transaction("Relay board", "set 0x00")})},
      {"set: the open fails, and nothing follows it",
       {"device 6 \"Relay board\" fail-open"},
       {"set", "Relay board", "CBUS0=high"},
       "",
       "quorrel-cli: could not open the device with the description \"Relay board\": the driver "
       "answered status 3 (device not opened); another program may have it open, or its driver "
       "is the serial-port one only\n",
       1,
       concat({listed(), {"open Relay board failed"}})},
      {"read: the open of a board in use fails",
       {"device 6 \"B\" serial=B1 in-use fail-open"},
       {"read", "--serial", "B1"},
       "",
       "quorrel-cli: could not open the device with the serial number \"B1\": it is in use by "
       "another program, and the driver answered status 3 (device not opened)"
       "; close the program that has it open (a quorrel-cli session or watch, the window, a "
       "terminal on its port), then try again\n",
       1,
       concat({listed(), {"open serial B1 failed"}})},
      {"set: the write fails",
       {"device 6 \"Relay board\" fail-set"},
       {"set", "Relay board"},
       "",
       WRITE_FAILED,
       1,
       concat({listed(), transaction("Relay board", "set 0x00 failed")})},
      {"read: the levels",
       {"device 6 \"B\" inputs=0x5"},
       {"read", "B"},
       "CBUS0=high CBUS1=low CBUS2=high CBUS3=low\n",
       "",
       0,
       concat({listed(), transaction("B", "get")})},
      {"read: the read fails",
       {"device 6 \"B\" fail-get"},
       {"read", "B"},
       "",
       READ_FAILED,
       1,
       concat({listed(), transaction("B", "get failed")})},
      // toggle
      {"toggle: each pin named to the other level of its read, the rest inputs",
       {"device 6 \"B\" inputs=0x5"},
       {"toggle", "B", "CBUS0", "cbus1"},
       "",
       "",
       0,
       concat({listed(), {"open B", "get", "set 0x32", "close"}})},
      {"toggle: the read fails, and nothing is written",
       {"device 6 \"B\" fail-get"},
       {"toggle", "B", "CBUS2"},
       "",
       READ_FAILED,
       1,
       concat({listed(), transaction("B", "get failed")})},
      {"toggle: a pin setting is no pin name",
       relay,
       {"toggle", "Relay board", "CBUS0=high"},
       "",
       usageError("'CBUS0=high': toggle names pins only, such as CBUS0"),
       2,
       {}},
      {"toggle: no pin named",
       relay,
       {"toggle", "Relay board"},
       "",
       usageError("toggle needs the pins to toggle, such as CBUS0"),
       2,
       {}},
      {"toggle: a pin named twice",
       relay,
       {"toggle", "Relay board", "CBUS1", "cbus1"},
       "",
       usageError("CBUS1 is named twice"),
       2,
       {}},
      {"toggle: in a session only the pins named change, from the levels read",
       {"device 6 \"B\" serial=S1 inputs=0x0"},
       {"session", "B"},
       "ready\tS1\t0x0000\tfree\tB\tFT232R/FT245R\nok\nok\nok CBUS0=high CBUS1=low CBUS2=low "
       "CBUS3=high\nerror: "
       "toggle needs the pins to toggle, such as CBUS0\nok\n",
       "",
       2,
       concat(
           {listed(),
            {"open serial S1", "set 0x80", "get", "set 0x99", "get", "get", "set 0x98", "close"}}),
       {"set CBUS3=low", "toggle CBUS0 CBUS3", "read", "toggle", "toggle CBUS0"}},
      // choosing the one device
      {"a twin of another kind by description: refused, no open",
       twins(),
       {"set", "Twin", "CBUS0=low"},
       "",
       "quorrel-cli: 2 attached devices have the description \"Twin\"; name one with "
       "--location:\n" +
           std::string(TWIN_CANDIDATES),
       1,
       listed()},
      {"a twin of another kind by serial number: refused, no open",
       twins(),
       {"read", "--serial", "SHARED01"},
       "",
       "quorrel-cli: 2 attached devices have the serial number \"SHARED01\"; name one with "
       "--location:\n" +
           std::string(TWIN_CANDIDATES),
       1,
       listed()},
      {"the board beside its twin, by location",
       twins(),
       {"read", "--location", "0x0102"},
       "CBUS0=high CBUS1=high CBUS2=low CBUS3=low\n",
       "",
       0,
       concat({listed(), transaction("location 0x00000102", "get")})},
      {"only a device of another kind has the description",
       {"device 7 \"Dual port A\"", "device 6 \"B\""},
       {"read", "Dual port A"},
       "",
       "quorrel-cli: no attached FT232R, FT245R, FT232H or X-series board has the description "
       "\"Dual port A\"; a "
       "device of another kind (type code 7) has it; see quorrel-cli list --all\n",
       1,
       listed()},
      {"a board of type 5, by description",
       {"device 5 \"My Board\" serial=M1 location=0x0213 inputs=0x5"},
       {"read", "My Board"},
       "CBUS0=high CBUS1=low CBUS2=high CBUS3=low\n",
       "",
       0,
       concat({listed(), transaction("location 0x00000213", "get")})},
      {"a board of type 5, by serial number",
       {"device 5 \"My Board\" serial=M1 location=0x0213"},
       {"set", "--serial", "M1", "CBUS0=low"},
       "",
       "",
       0,
       concat({listed(), transaction("location 0x00000213", "set 0x10")})},
      {"a board of type 5, by location",
       {"device 5 \"My Board\" serial=M1 location=0x0213 inputs=0x0 inputs-after=100ms:0x4"},
       {"wait", "--location", "0x0213", "CBUS2=high", "--every", "200ms"},
       "CBUS0=low CBUS1=low CBUS2=high CBUS3=low\n",
       "",
       0,
       concat({listed(), {"open location 0x00000213", "get", "get", "close"}})},
      {"a board of type 5: its EEPROM checked, by location",
       {"device 5 \"My Board\" location=0x0213"},
       {"check", "--location", "0x0213"},
       "CBUS0=io CBUS1=io CBUS2=io CBUS3=io\n",
       "",
       0,
       eepromRead("location 0x00000213")},
      {"a board of type 5: its pins driven in turn",
       {"device 5 \"My Board\""},
       {"check", "My Board", "--drive-pins"},
       "CBUS0=ok CBUS1=ok CBUS2=ok CBUS3=ok\n",
       "",
       0,
       drivingCheck("My Board")},
      {"a board of type 5: a session by serial number",
       {"device 5 \"My Board\" serial=M1 inputs=0x5"},
       {"session", "--serial", "M1"},
       "ready\tM1\t0x0000\tfree\tMy Board\tFT232R/FT245R\nok\nok CBUS0=low CBUS1=low CBUS2=high "
       "CBUS3=low\nok\n",
       "",
       0,
       concat({listed(), {"open serial M1", "set 0x10", "get", "close"}}),
       {"set CBUS0=low", "read", "quit"}},
      {"boards of type 5 and 6 share the description: refused, both named, no open",
       {"device 5 \"Pair\" serial=P5 location=0x0101",
        "device 6 \"Pair\" serial=P6 location=0x0102"},
       {"read", "Pair"},
       "",
       "quorrel-cli: 2 attached devices have the description \"Pair\"; name one with "
       "--serial or --location:\n"
       "quorrel-cli:   P5\t0x0101\tfree\tPair\tFT232R/FT245R\nquorrel-cli:   "
       "P6\t0x0102\tfree\tPair\tFT232R/FT245R\n",
       1,
       listed()},
      {"a board of type 5 and a device of type 7 share the description: refused, no open",
       {"device 7 \"Mixed\" serial=X7", "device 5 \"Mixed\" serial=X5"},
       {"set", "Mixed", "CBUS0=low"},
       "",
       "quorrel-cli: 2 attached devices have the description \"Mixed\"; name one with "
       "--serial or --location:\n"
       "quorrel-cli:   X7\t0x0000\tfree\tMixed\tother-kind\n"
       "quorrel-cli:   X5\t0x0000\tfree\tMixed\tFT232R/FT245R\n",
       1,
       listed()},
      {"a serial number two devices of other kinds share",
       {"device 10 \"X\" serial=S9", "device 7 \"Y\" serial=S9", "device 6 \"Z\" serial=S8"},
       {"read", "--serial", "S9"},
       "",
       "quorrel-cli: no attached FT232R, FT245R, FT232H or X-series board has the serial number "
       "\"S9\"; devices "
       "of other kinds (type codes 7 and 10) have it; see quorrel-cli list --all\n",
       1,
       listed()},
      {"list --all: every kind, in the driver's order, one of each sharing a description",
       {"device 6 \"beta\"", "device 7 \"Twin\" serial=D1", "device 5 \"Twin\" serial=D2",
        "device 8 \"Alpha\" in-use"},
       {"list", "--all"},
       "6\t-\t0x0000\tfree\tbeta\tFT232R/FT245R\n7\tD1\t0x0000\tfree\tTwin\tother-kind\n"
       "5\tD2\t0x0000\tfree\tTwin\tFT232R/FT245R\n8\t-\t0x0000\tin-use\tAlpha\tFT232H\n",
       "",
       0,
       listed()},
      {"three boards share the description",
       {"device 6 \"USB Serial\" serial=A1 location=0x0213",
        "device 6 \"USB Serial\" serial=A2 location=0x0214",
        "device 6 \"USB Serial\" serial=A3 location=0x0215"},
       {"read", "USB Serial"},
       "",
       "quorrel-cli: 3 attached devices have the description \"USB Serial\"; name one with "
       "--serial or --location:\n"
       "quorrel-cli:   A1\t0x0213\tfree\tUSB Serial\tFT232R/FT245R\nquorrel-cli:   "
       "A2\t0x0214\tfree\tUSB Serial\tFT232R/FT245R\n"
       "quorrel-cli:   A3\t0x0215\tfree\tUSB Serial\tFT232R/FT245R\n",
       1,
       listed()},
      {"two boards share the description and the serial number",
       {"device 6 \"USB Serial\" serial=CLONE location=0x0213",
        "device 6 \"USB Serial\" serial=CLONE location=0x0214 in-use"},
       {"read", "USB Serial"},
       "",
       "quorrel-cli: 2 attached devices have the description \"USB Serial\"; name one with "
       "--location:\n"
       "quorrel-cli:   CLONE\t0x0213\tfree\tUSB Serial\tFT232R/FT245R\n"
       "quorrel-cli:   CLONE\t0x0214\tin-use\tUSB Serial\tFT232R/FT245R\n",
       1,
       listed()},
      {"two records at one location: refused, and told apart by serial number",
       {"device 7 \"Dual port A\" serial=D1 location=0x0101",
        "device 6 \"Board\" serial=B1 location=0x0101"},
       {"read", "--location", "0x0101"},
       "",
       "quorrel-cli: 2 attached devices have the location 0x0101; name one with --serial:\n"
       "quorrel-cli:   B1\t0x0101\tfree\tBoard\tFT232R/FT245R\n"
       "quorrel-cli:   D1\t0x0101\tfree\tDual port A\tother-kind\n",
       1,
       listed()},
      {"a listing shorter than the driver counted proves no name unique: nothing is opened",
       {"device 6 \"Twin\" serial=Y1", "device 6 \"Twin\" serial=X1", "short-list 1"},
       {"read", "Twin"},
       "",
       "quorrel-cli: the driver listed fewer devices than it counted, so no board is opened; run "
       "quorrel-cli again, and if it says so again, unplug the boards and plug them back in\n",
       1,
       listed()},
      {"nothing attached",
       {},
       {"read", "--serial", "A10K1234"},
       "",
       "quorrel-cli: no attached FT232R, FT245R, FT232H or X-series board has the serial number "
       "\"A10K1234\"; see "
       "quorrel-cli list\n",
       1,
       {"build-list"}},
      {"the listing fails",
       {"device 6 \"B\"", "fail-build-list"},
       {"read", "B"},
       "",
       LISTING_FAILED,
       1,
       {"build-list failed"}},
      {"session: refused as every command is, before anything is read",
       twins(),
       {"session", "Twin"},
       "",
       "quorrel-cli: 2 attached devices have the description \"Twin\"; name one with "
       "--location:\n" +
           std::string(TWIN_CANDIDATES),
       1,
       listed()},
      {"session: each line answered in turn; the first reply that is not ok gives the status",
       {"device 6 \"B\" serial=S1 location=0x0301 inputs=0x5"},
       {"session", "B"},
       "ready\tS1\t0x0301\tfree\tB\tFT232R/FT245R\nok CBUS0=high CBUS1=low CBUS2=high "
       "CBUS3=low\nok\n"
       "ok CBUS0=high CBUS1=high CBUS2=high CBUS3=low\nok\n"
       "ok CBUS0=low CBUS1=high CBUS2=high CBUS3=low\nerror: unknown command 'frobnicate'\nok\n",
       "",
       2,
       concat({listed(),
               {"open location 0x00000301", "get", "set 0x22", "get", "set 0x32", "get", "close"}}),
       {"read", "set CBUS1=high", "read", "set CBUS0=low", "read", "frobnicate", "quit"}},
      {"session: a board pulled out and plugged back in is opened again",
       // Out from 500 ms after the open to 1500 ms: the first write comes well before, the reads
       // after the first sleep well inside (a sleep is never shorter), the last read after it.
       {"device 6 \"B\" serial=S1 inputs=0x3 unplugged-after=500ms:1000ms"},
       {"session", "--serial", "S1"},
       "ready\tS1\t0x0000\tfree\tB\tFT232R/FT245R\nok\nok\nerror: Failed to read data from CBUS "
       "pins. The driver "
       "answered status 1 (invalid handle); unplug the board and plug it back in\n"
       "error: no attached FT232R, FT245R, FT232H or X-series board has the serial number \"S1\"; "
       "see quorrel-cli "
       "list\nok\n"
       "ok CBUS0=high CBUS1=high CBUS2=low CBUS3=low\n",
       "quorrel-cli: the device was reopened; its pins were set again as before\n",
       1,
       concat({listed(),
               {"open serial S1", "set 0x80", "get failed", "close", "build-list"},
               listed(),
               {"open serial S1", "set 0x80", "get", "close"}}),
       {"set CBUS3=low", "sleep 600ms", "read", "read", "sleep 1000ms", "read"}},
      {"session: after a failed call the pins are set again as they were, then the command",
       {"device 6 \"B\" fail-get"},
       {"session", "B"},
       "ready\t-\t0x0000\tfree\tB\tFT232R/FT245R\nok\nerror: Failed to read data from CBUS pins. "
       "The driver "
       "answered status 4 (I/O error); unplug the board and plug it back in\nok\n",
       "quorrel-cli: the device was reopened; its pins were set again as before\n",
       1,
       concat({listed(),
               {"open B", "set 0x10", "get failed", "close"},
               listed(),
               {"open B", "set 0x10", "set 0x30", "close"}}),
       {"set CBUS0=low", "read", "set CBUS1=low"}},
      {"session: a UTF-8 steps file; a character the driver cannot be given drives nothing",
       {"device 6 \"B\" serial=S1 inputs=0x5"},
       {"session", "B"},
       "ready\tS1\t0x0000\tfree\tB\tFT232R/FT245R\nok\n"
       "error: the line holds a character that the driver cannot be given\n"
       "error: the line holds a character that the driver cannot be given\n"
       "ok CBUS0=low CBUS1=low CBUS2=high CBUS3=low\n",
       "",
       2,
       concat({listed(), {"open serial S1", "set 0x10", "get", "close"}}),
       {"\xEF\xBB\xBFset CBUS0=low", "set CBUS1=l\xCE\xA9w", "\xE9", "read"}},
      {"session: a UTF-16 big-endian steps file is refused whole and drives nothing",
       {"device 6 \"B\" serial=S1 inputs=0x5"},
       {"session", "B"},
       "ready\tS1\t0x0000\tfree\tB\tFT232R/FT245R\n"
       "error: standard input is UTF-16 big-endian, which a session does not read: nothing was "
       "driven; save the steps as UTF-8 or as UTF-16 little-endian (PowerShell's Unicode)\n",
       "",
       2,
       concat({listed(), {"open serial S1", "close"}}),
       {std::string("\xFE\xFF\0s\0e\0t\0 \0C\0B\0U\0S\0\x30\0=\0l\0o\0w", 28)}},
      {"session: a steps file's line endings and odd bytes",
       {"device 6 \"B\" serial=S1 inputs=0x5"},
       {"session", "B"},
       "ready\tS1\t0x0000\tfree\tB\tFT232R/FT245R\nok\nok CBUS0=low CBUS1=low CBUS2=high "
       "CBUS3=low\n"
       "error: the line holds a NUL byte\nerror: line too long (more than 4096 bytes)\n"
       "error: 'CBUS0=hi\\x01gh': the state must be high, low or in\n"
       "error: unknown command 's\\xE9t'\n"
       "error: unknown command '" +
           std::string(64, 'x') +
           "...'\n"
           "ok quorrel-cli 1.0\nok set toggle read wait sleep quit version help\n",
       "",
       2,
       concat({listed(), {"open serial S1", "set 0x10", "get", "close"}}),
       {"set CBUS0=low", "read\r", "", std::string("set\0CBUS0=low", 13), std::string(5000, 'y'),
        "set CBUS0=hi\x01gh", "s\xE9t CBUS0=low", std::string(200, 'x'), "version", "help"}},
      {"session: a board that cannot be opened",
       {"device 6 \"B\" serial=B1 in-use fail-open"},
       {"session", "--serial", "B1", "--stop-on-error"},
       "",
       "quorrel-cli: could not open the device with the serial number \"B1\": it is in use by "
       "another program, and the driver answered status 3 (device not opened)"
       "; close the program that has it open (a quorrel-cli session or watch, the window, a "
       "terminal on its port), then try again\n",
       1,
       concat({listed(), {"open serial B1 failed"}})},
      // check by driving the pins
      {"check --drive-pins: every pin follows",
       {"device 6 \"B\""},
       {"check", "B", "--drive-pins"},
       "CBUS0=ok CBUS1=ok CBUS2=ok CBUS3=ok\n",
       "",
       0,
       drivingCheck("B")},
      {"check --drive-pins: CBUS1 is no I/O pin and reads Low",
       {"device 6 \"B\" not-io=0x2 inputs=0xD"},
       {"check", "--drive-pins", "B"},
       "CBUS0=ok CBUS1=stuck-low CBUS2=ok CBUS3=ok\n",
       NOT_FOLLOWING,
       1,
       drivingCheck("B")},
      {"check --drive-pins: the first open fails, nothing to undo",
       {"device 6 \"B\" fail-open"},
       {"check", "B", "--drive-pins"},
       "",
       "quorrel-cli: could not open the device with the description \"B\": the driver answered "
       "status 3 (device not opened); another program may have it open, or its driver is the "
       "serial-port one only\n",
       1,
       concat({listed(), listed(), {"open B failed"}})},
      // check by the EEPROM
      {"check: all four pins are I/O pins",
       {"device 6 \"B\""},
       {"check", "B"},
       "CBUS0=io CBUS1=io CBUS2=io CBUS3=io\n",
       "",
       0,
       eepromRead("B")},
      {"check: three pins have other functions",
       {"device 6 \"B\" cbus=txled,rxled,io,pwren"},
       {"check", "B"},
       "CBUS0=txled CBUS1=rxled CBUS2=io CBUS3=pwren\n",
       "quorrel-cli: CBUS0, CBUS1 and CBUS3 are not I/O pins; set them to io\n",
       1,
       eepromRead("B")},
      {"check: a pin the bench makes no I/O pin is none in its EEPROM either",
       {"device 6 \"B\" not-io=0x2 inputs=0xD"},
       {"check", "B"},
       "CBUS0=io CBUS1=txden CBUS2=io CBUS3=io\n",
       "quorrel-cli: CBUS1 is not an I/O pin; set it to io\n",
       1,
       eepromRead("B")},
      {"check --drive-pins agrees with the EEPROM about CBUS1",
       {"device 6 \"B\" cbus=io,txled,io,io"},
       {"check", "B", "--drive-pins"},
       "CBUS0=ok CBUS1=stuck-high CBUS2=ok CBUS3=ok\n",
       NOT_FOLLOWING,
       1,
       drivingCheck("B")},
      {"check: the EEPROM says the same of CBUS1",
       {"device 6 \"B\" cbus=io,txled,io,io"},
       {"check", "B"},
       "CBUS0=io CBUS1=txled CBUS2=io CBUS3=io\n",
       "quorrel-cli: CBUS1 is not an I/O pin; set it to io\n",
       1,
       eepromRead("B")},
      {"check: a blank EEPROM",
       {"device 6 \"B\" eeprom=blank"},
       {"check", "B"},
       "",
       "quorrel-cli: the EEPROM is blank, so no CBUS pin is an I/O pin; program it\n",
       1,
       eepromRead("B")},
      {"check: a checksum that does not hold",
       {"device 6 \"B\" eeprom=bad-checksum"},
       {"check", "B"},
       "",
       "quorrel-cli: the EEPROM's checksum is wrong: program the EEPROM again\n",
       1,
       eepromRead("B")},
      {"check: the EEPROM cannot be read",
       {"device 6 \"B\" fail-eeprom-read"},
       {"check", "B"},
       "",
       "quorrel-cli: could not read the EEPROM: the driver answered status 4 (I/O error); unplug "
       "the board and plug it back in\n",
       1,
       concat({listed(), {"open B", "read-eeprom failed", "close"}})},
      {"check: an EEPROM that is not there",
       {"device 6 \"B\" fail-eeprom-read=14"},
       {"check", "B"},
       "",
       "quorrel-cli: could not read the EEPROM: the driver answered status 14 (EEPROM not "
       "present); program the EEPROM with the device maker's tool, then replug\n",
       1,
       concat({listed(), {"open B", "read-eeprom failed", "close"}})},
      {"a board in use whose open fails with the driver's own status",
       {"device 6 \"B\" in-use fail-open=4"},
       {"read", "B"},
       "",
       "quorrel-cli: could not open the device with the description \"B\": it is in use by "
       "another program, and the driver answered status 4 (I/O error)"
       "; close the program that has it open (a quorrel-cli session or watch, the window, a "
       "terminal on its port), then try again\n",
       1,
       concat({listed(), {"open B failed"}})},
      // the help and usage errors
      {"help: /?", {}, {"/?"}, helpText(), "", 0, {}},
      {"help: -h", {}, {"-h"}, helpText(), "", 0, {}},
      {"help: help", {}, {"help"}, helpText(), "", 0, {}},
      {"help: -?", {}, {"-?"}, helpText(), "", 0, {}},
      {"help: /h, as /?", {}, {"/h"}, helpText(), "", 0, {}},
      {"help: toggle /H", {}, {"toggle", "/H"}, toggleHelp(), "", 0, {}},
      {"help: help session, its lines, ready line and statuses",
       {},
       {"help", "session"},
       sessionHelp(),
       "",
       0,
       {}},
      {"help: set --help, that subcommand's alone", {}, {"set", "--help"}, setHelp(), "", 0, {}},
      {"help: help set", relay, {"help", "set"}, setHelp(), "", 0, {}},
      {"help: read /?, the driver never asked", relay, {"read", "/?"}, readHelp(), "", 0, {}},
      {"help: check -h", relay, {"check", "-h"}, checkHelp(), "", 0, {}},
      {"help: wait -?", relay, {"wait", "-?"}, waitHelp(), "", 0, {}},
      {"help: list -h", relay, {"LIST", "-h"}, listHelp(), "", 0, {}},
      {"usage: a subcommand's help asked for in JSON",
       {},
       {"set", "--help", "--json"},
       R"({"error": {"status": 2, "message": "--help prints the help as text; it does not go )"
       R"(with --json"}})"
       "\n",
       usageError("--help prints the help as text; it does not go with --json"),
       2,
       {}},
      {"usage: the help asked for in JSON",
       {},
       {"--help", "--json"},
       R"({"error": {"status": 2, "message": "unexpected argument '--json'"}})"
       "\n",
       usageError("unexpected argument '--json'"),
       2,
       {}},
      {"help: help bogus", {}, {"help", "bogus"}, "", usageError("unknown command 'bogus'"), 2, {}},
      {"help: help set, and a word after it",
       {},
       {"help", "set", "foo"},
       "",
       usageError("unexpected argument 'foo'"),
       2,
       {}},
      {"help: help help is the help", {}, {"help", "help"}, helpText(), "", 0, {}},
      {"help: --help set is help set", relay, {"--help", "set"}, setHelp(), "", 0, {}},
      {"help: /? set is help set", relay, {"/?", "SET"}, setHelp(), "", 0, {}},
      // "--" ends the options: a description may start with "-"
      {"-- before a description that starts with -",
       {"device 6 \"-rig\" inputs=0x5", "device 6 \"--json\""},
       {"read", "--", "-rig"},
       "CBUS0=high CBUS1=low CBUS2=high CBUS3=low\n",
       "",
       0,
       concat({listed(), transaction("-rig", "get")})},
      {"-- with options before it, and one before the command",
       {"device 6 \"--json\" inputs=0x5"},
       {"--json", "read", "--", "--json"},
       R"({"levels": {"CBUS0": "high", "CBUS1": "low", "CBUS2": "high", "CBUS3": "low"}})"
       "\n",
       "",
       0,
       concat({listed(), transaction("--json", "get")})},
      {"a name that differs only in case is named, never opened",
       {"device 6 \"Relay Board\"", "device 6 \"Other\""},
       {"set", "relay board", "CBUS0=low"},
       "",
       "quorrel-cli: no attached FT232R, FT245R, FT232H or X-series board has the description "
       "\"relay board\"; "
       "\"Relay Board\" differs only in case; see quorrel-cli list\n",
       1,
       listed()},
      // options before the command
      {"usage: options without a value before the command, and no command",
       {},
       {"--json", "--long"},
       R"({"error": {"status": 2, "message": "no command given; --json goes with a command, )"
       R"(such as quorrel-cli list --json"}})"
       "\n",
       usageError("no command given; --json goes with a command, such as quorrel-cli list --json"),
       2,
       {}},
      {"usage: options without a value before the command",
       {},
       {"--long", "--all"},
       "",
       usageError("no command given; --long goes with a command, such as quorrel-cli list --long"),
       2,
       {}},
      {"usage: an option with a value before the command",
       relay,
       {"--serial", "A1", "read"},
       "",
       usageError("--serial goes after the command: quorrel-cli read --serial A1"),
       2,
       {}},
      {"usage: an option with a value before the command, the user's own value in the hint",
       relay,
       {"--serial", "FT4XK9", "set", "CBUS0=low"},
       "",
       usageError("--serial goes after the command: quorrel-cli read --serial FT4XK9"),
       2,
       {}},
      {"options without a value before the command are read after it",
       {"device 6 \"beta\"", "device 6 \"Alpha\" serial=A1"},
       {"--LONG", "--json", "list"},
       R"([{"description": "Alpha", "serial": "A1", "location": "0x0000", "in_use": false, )"
       R"("type": 6}, {"description": "beta", "serial": "", "location": "0x0000", )"
       R"("in_use": false, "type": 6}])"
       "\n",
       "",
       0,
       listed()},
      {"usage: a sequence that starts with a DURATION",
       relay,
       {"set", "Relay board", "100ms", "CBUS0=low"},
       "",
       usageError("the wait '100ms' comes before any pin setting; a sequence starts with pin "
                  "settings"),
       2,
       {}},
      {"usage: an unknown command",
       relay,
       {"blink"},
       "",
       usageError("unknown command 'blink'"),
       2,
       {}},
      {"usage: no words at all, the usage first",
       {},
       {},
       "",
       R"(usage:
  quorrel-cli list [--long] [--all] [--json]
  quorrel-cli set DEVICE [CBUSn=high|low|in ...] [DURATION CBUSn=... ...]
        [--json]
  quorrel-cli toggle DEVICE CBUSn ... [--json]
  quorrel-cli read DEVICE [CBUSn ...] [--json]
  quorrel-cli wait DEVICE CBUSn=high|low ... [--timeout DURATION]
        [--every DURATION] [--time] [--json]
  quorrel-cli watch DEVICE [--until CBUSn=high|low ...] [--every DURATION]
        [--for DURATION] [--exit-on-eof] [--lease DURATION] [--json]
  quorrel-cli check DEVICE [--drive-pins] [--json]
  quorrel-cli session DEVICE [--stop-on-error] [--exit-on-eof]
        [--lease DURATION] [--release] [--json]
  quorrel-cli SUBCOMMAND --help
  quorrel-cli --help (also -h, /h, /?, -?, help)
  quorrel-cli --version [--json]
)" + usageError("no command given"),
       2,
       {}},
      // --json: one JSON value per result on standard output; standard error and the status
      // as without it
      {"--json: list, each record's own type",
       {"device 6 \"beta\" serial=B1 location=0x0213 in-use", "device 7 \"Dual\"",
        "device 5 \"Alpha\""},
       {"list", "--json"},
       R"([{"description": "Alpha", "serial": "", "location": "0x0000", "in_use": false, )"
       R"("type": 5}, {"description": "beta", "serial": "B1", "location": "0x0213", )"
       R"("in_use": true, "type": 6}])"
       "\n",
       "",
       0,
       listed()},
      {"--json: nothing listed", {}, {"--JSON", "list"}, "[]\n", noDevices(), 1, {"build-list"}},
      {"--json: set",
       relay,
       {"set", "Relay board", "CBUS0=low", "--json"},
       "{\"ok\": true}\n",
       "",
       0,
       concat({listed(), transaction("Relay board", "set 0x10")})},
      {"--json: read",
       {"device 6 \"B\" inputs=0x5"},
       {"read", "--json", "B"},
       R"({"levels": {"CBUS0": "high", "CBUS1": "low", "CBUS2": "high", "CBUS3": "low"}})"
       "\n",
       "",
       0,
       concat({listed(), transaction("B", "get")})},
      {"read: the pins named, in any case, only they shown, in one read",
       {"device 6 \"B\" inputs=0x5"},
       {"read", "B", "cbus3", "CBUS0", "--json"},
       R"({"levels": {"CBUS0": "high", "CBUS3": "low"}})"
       "\n",
       "",
       0,
       concat({listed(), transaction("B", "get")})},
      {"read: one pin alone, for a script's test, whatever its level",
       {"device 6 \"B\" inputs=0x5"},
       {"read", "B", "CBUS3"},
       "CBUS3=low\n",
       "",
       0,
       concat({listed(), transaction("B", "get")})},
      {"read: a pin with a level is refused before anything is listed",
       {"device 6 \"B\" inputs=0x5"},
       {"read", "B", "CBUS3=low"},
       "",
       usageError("'CBUS3=low': read names pins only, such as CBUS2"),
       2,
       {}},
      {"session: read the pins named",
       {"device 6 \"B\" inputs=0x5"},
       {"session", "B"},
       "ready\t-\t0x0000\tfree\tB\tFT232R/FT245R\nok CBUS2=high\nok CBUS1=low CBUS2=high\n",
       "",
       0,
       concat({listed(), {"open B", "get", "get", "close"}}),
       {"read CBUS2", "read CBUS2 cbus1"}},
      {"--json: a wait that timed out",
       {"device 6 \"B\" inputs=0x1"},
       {"wait", "B", "CBUS2=high", "--timeout", "1ms", "--json"},
       R"({"met": false, "levels": {"CBUS0": "high", "CBUS1": "low", "CBUS2": "low", )"
       R"("CBUS3": "low"}, "after_ms": 1, "every_ms": 10})"
       "\n",
       "quorrel-cli: timed out after 1ms waiting for CBUS2=high\n",
       4,
       concat({listed(), {"open B", "get", "get", "close"}})},
      {"--json: check",
       {"device 6 \"B\" cbus=io,txled,io,io"},
       {"check", "B", "--json"},
       R"({"functions": {"CBUS0": "io", "CBUS1": "txled", "CBUS2": "io", "CBUS3": "io"}, )"
       R"("all_io": false})"
       "\n",
       "quorrel-cli: CBUS1 is not an I/O pin; set it to io\n",
       1,
       eepromRead("B")},
      {"--json: check --drive-pins",
       {"device 6 \"B\""},
       {"check", "B", "--drive-pins", "--json"},
       R"({"pins": {"CBUS0": "ok", "CBUS1": "ok", "CBUS2": "ok", "CBUS3": "ok"}, )"
       R"("all_follow": true})"
       "\n",
       "",
       0,
       drivingCheck("B")},
      {"--json: --version", {}, {"--version", "--json"}, "{\"version\": \"1.0\"}\n", "", 0, {}},
      {"--json: no such device",
       relay,
       {"read", "Caf\xE9 \"\\", "--json"},
       R"({"error": {"status": 1, "message": )"
       R"("no attached FT232R, FT245R, FT232H or X-series board has the description \"Café \"\\\"; see )"
       R"(quorrel-cli list"}})"
       "\n",
       "quorrel-cli: no attached FT232R, FT245R, FT232H or X-series board has the description "
       "\"Caf\xE9 \"\\\"; see "
       "quorrel-cli list\n",
       1,
       listed()},
      {"--json: several devices",
       twins(),
       {"read", "Twin", "--json"},
       R"({"error": {"status": 1, "message": "2 attached devices have the description )"
       R"(\"Twin\"; name one with --location:", "candidates": [{"description": "Twin", )"
       R"("serial": "SHARED01", "location": "0x0101", "in_use": false, "type": 7}, )"
       R"({"description": "Twin", "serial": "SHARED01", "location": "0x0102", )"
       R"("in_use": false, "type": 6}]}})"
       "\n",
       "quorrel-cli: 2 attached devices have the description \"Twin\"; name one with "
       "--location:\n" +
           std::string(TWIN_CANDIDATES),
       1,
       listed()},
      {"--json: a usage error",
       relay,
       {"set", "Relay board", "CBUS9=low", "--json"},
       R"({"error": {"status": 2, "message": "'CBUS9=low': the pins are CBUS0, CBUS1, CBUS2 )"
       R"(and CBUS3"}})"
       "\n",
       usageError("'CBUS9=low': the pins are CBUS0, CBUS1, CBUS2 and CBUS3"),
       2,
       {}},
      {"--json: the driver's text, escaped and in UTF-8",
       {"device 6 \"Caf\xC3\xA9 \\\"q\\\" \\\\ \t\" serial=0123456789ABCDEF",
        "device 6 \"W\" unterminated"},
       {"list", "--json"},
       R"([{"description": "Café \"q\" \\ \t", "serial": "0123456789ABCDEF", )"
       R"("location": "0x0000", "in_use": false, "type": 6}, {"description": )"
       R"("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", )"
       R"("serial": "", "location": "0x0000", "in_use": false, "type": 6}])"
       "\n",
       "",
       0,
       listed()},
      // In code page 1252, 0x9D is a C1 control and 0x85 a letter ("…").
      {"list: a C1 control shown as '?', a letter of the code page as it is",
       {"device 6 \"C1\\x9D \xE2\x80\xA6\""},
       {"list"},
       "C1? \x85\n",
       "",
       0,
       listed()},
      {"--json: a C1 control escaped, a letter of the code page in UTF-8",
       {"device 6 \"C1\\x9D \xE2\x80\xA6\""},
       {"list", "--json"},
       R"([{"description": "C1\u009d …", "serial": "", "location": "0x0000", )"
       R"("in_use": false, "type": 6}])"
       "\n",
       "",
       0,
       listed()},
      {"--json: a session: each reply names the line it answers, blank lines and comments "
       "counted",
       {"device 6 \"B\" serial=S1 location=0x0301 inputs=0x1"},
       {"session", "B", "--json"},
       R"({"ready": {"description": "B", "serial": "S1", "location": "0x0301", )"
       R"("in_use": false, "type": 6, "chip": "FT232R/FT245R", )"
       R"("pins": ["CBUS0", "CBUS1", "CBUS2", "CBUS3"]}})"
       "\n"
       R"({"ok": true, "levels": {"CBUS0": "high", "CBUS1": "low", "CBUS2": "low", )"
       R"("CBUS3": "low"}, "line": 1})"
       "\n"
       R"({"ok": true, "line": 4})"
       "\n"
       R"({"ok": false, "status": 4, "timeout": true, "levels": {"CBUS0": "high", )"
       R"("CBUS1": "high", "CBUS2": "low", "CBUS3": "low"}, "after_ms": 1, "every_ms": 10, )"
       R"("since_write_ms": 1, "line": 5})"
       "\n"
       R"({"ok": false, "status": 2, "error": "unknown command 'fr\\xE9d'", "line": 6})"
       "\n"
       R"({"ok": true, "version": "1.0", "line": 7})"
       "\n"
       R"({"ok": true, "commands": ["set", "toggle", "read", "wait", "sleep", "quit", "version", )"
       R"("help"], "line": 8})"
       "\n"
       R"({"ok": true, "line": 9})"
       "\n",
       "",
       4,
       concat({listed(), {"open location 0x00000301", "get", "set 0x22", "get", "get", "close"}}),
       {"read", "", "  # the pins", "set CBUS1=high", "wait CBUS2=high --timeout 1ms",
        std::string("fr\xE9") + "d", "version", "help", "quit"}},
      {"usage: a pin that is none",
       relay,
       {"set", "Relay board", "CBUS4=high"},
       "",
       usageError("'CBUS4=high': the pins are CBUS0, CBUS1, CBUS2 and CBUS3"),
       2,
       {}},
      {"usage: an FT232H pin that is none",
       relay,
       {"set", "Relay board", "acbus7=high"},
       "",
       usageError("'acbus7=high': the pins of an FT232H are ACBUS5, ACBUS6, ACBUS8 and ACBUS9"),
       2,
       {}},
      {"usage: CBUS and ACBUS pins in one command",
       relay,
       {"set", "Relay board", "CBUS0=low", "10ms", "ACBUS5=high"},
       "",
       usageError("'ACBUS5=high': no board has both CBUS and ACBUS pins; name one board's pins"),
       2,
       {}},
      // the chips: FT232R/FT245R (5, 6), FT232H (8), X-series (9); every other code never opened
      {"chips: list and list --long take every chip quorrel-cli drives, sorted, and name each",
       chips(),
       {"list", "--long"},
       "X9\t0x0209\tfree\tBasic X\tX-series\nR5\t0x0205\tfree\tClassic\tFT232R/FT245R\n"
       "H8\t0x0208\tfree\tHi-speed\tFT232H\nR6\t0x0206\tfree\tListed\tFT232R/FT245R\n",
       "",
       0,
       listed()},
      {"chips: an FT232H's pins are read and named as ACBUS5, ACBUS6, ACBUS8 and ACBUS9",
       chips(),
       {"read", "Hi-speed"},
       "ACBUS5=high ACBUS6=low ACBUS8=high ACBUS9=low\n",
       "",
       0,
       concat({listed(), transaction("location 0x00000208", "get")})},
      {"chips: an FT232H's pin read alone by its own name",
       chips(),
       {"read", "Hi-speed", "acbus8"},
       "ACBUS8=high\n",
       "",
       0,
       concat({listed(), transaction("location 0x00000208", "get")})},
      {"chips: an FT232H refuses a CBUS name to read before it is opened",
       chips(),
       {"read", "Hi-speed", "CBUS2"},
       "",
       usageError("the board \"Hi-speed\" is an FT232H: its pins are ACBUS5, ACBUS6, ACBUS8 and "
                  "ACBUS9"),
       2,
       listed()},
      {"chips: an FT232H's levels in JSON",
       chips(),
       {"read", "--serial", "H8", "--json"},
       R"({"levels": {"ACBUS5": "high", "ACBUS6": "low", "ACBUS8": "high", "ACBUS9": "low"}})"
       "\n",
       "",
       0,
       concat({listed(), transaction("location 0x00000208", "get")})},
      {"chips: an FT232H is set by its own pins' names, in any case",
       chips(),
       {"set", "Hi-speed", "acbus5=low", "ACBUS9=HIGH"},
       "",
       "",
       0,
       concat({listed(), transaction("location 0x00000208", "set 0x98")})},
      {"chips: a CBUS pin given for an FT232H is refused before the board is opened",
       chips(),
       {"set", "Hi-speed", "CBUS0=low"},
       "",
       usageError("the board \"Hi-speed\" is an FT232H: its pins are ACBUS5, ACBUS6, ACBUS8 and "
                  "ACBUS9"),
       2,
       listed()},
      {"chips: an ACBUS pin given for another board is refused before it is opened",
       chips(),
       {"wait", "Classic", "ACBUS8=high"},
       "",
       usageError("the board \"Classic\" is an FT232R/FT245R: its pins are CBUS0, CBUS1, CBUS2 "
                  "and CBUS3"),
       2,
       listed()},
      {"chips: an FT232H waits for its own pins, and times out naming them",
       chips(),
       {"wait", "Hi-speed", "ACBUS8=high", "ACBUS9=high", "--timeout", "10ms"},
       "ACBUS5=high ACBUS6=low ACBUS8=high ACBUS9=low\n",
       "quorrel-cli: timed out after 10ms waiting for ACBUS9=high\n",
       4,
       concat({listed(), {"open location 0x00000208", "get", "get", "close"}})},
      {"chips: an FT232H toggles its own pins",
       chips(),
       {"toggle", "Hi-speed", "ACBUS9"},
       "",
       "",
       0,
       concat({listed(), {"open location 0x00000208", "get", "set 0x88", "close"}})},
      {"chips: a CBUS name to toggle on an FT232H is refused before the board is opened",
       chips(),
       {"toggle", "Hi-speed", "CBUS0"},
       "",
       usageError("the board \"Hi-speed\" is an FT232H: its pins are ACBUS5, ACBUS6, ACBUS8 and "
                  "ACBUS9"),
       2,
       listed()},
      {"chips: an X-series board's pins are CBUS0 to CBUS3",
       chips(),
       {"set", "Basic X", "CBUS3=low"},
       "",
       "",
       0,
       concat({listed(), transaction("location 0x00000209", "set 0x80")})},
      {"chips: the EEPROM check reads nothing on an FT232H",
       chips(),
       {"check", "Hi-speed"},
       "",
       "quorrel-cli: the EEPROM check knows FT232R boards only; quorrel-cli check --drive-pins "
       "\"Hi-speed\" drives each pin instead\n",
       1,
       listed()},
      {"chips: nor on an X-series board",
       chips(),
       {"check", "--serial", "X9"},
       "",
       "quorrel-cli: the EEPROM check knows FT232R boards only; quorrel-cli check --drive-pins "
       "--serial X9 drives each pin instead\n",
       1,
       listed()},
      {"chips: the drive check on an FT232H names its pins",
       {"device 8 \"Hi-speed\""},
       {"check", "Hi-speed", "--drive-pins"},
       "ACBUS5=ok ACBUS6=ok ACBUS8=ok ACBUS9=ok\n",
       "",
       0,
       drivingCheck("Hi-speed")},
      {"chips: a session on an FT232H refuses CBUS words and goes on",
       chips(),
       {"session", "Hi-speed"},
       "ready\tH8\t0x0208\tfree\tHi-speed\tFT232H\nerror: the board \"Hi-speed\" is an FT232H: its "
       "pins "
       "are ACBUS5, ACBUS6, ACBUS8 and ACBUS9\nok\nok ACBUS5=low ACBUS6=low ACBUS8=high "
       "ACBUS9=low\n",
       "",
       2,
       concat({listed(), {"open location 0x00000208", "set 0x10", "get", "close"}}),
       {"set CBUS0=low", "set ACBUS5=low", "read"}},
      {"chips: codes 0, 4, 7 and 10 are never opened",
       chips(),
       {"read", "--location", "0x0207"},
       "",
       "quorrel-cli: no attached FT232R, FT245R, FT232H or X-series board has the location "
       "0x0207; a device of another kind (type code 7) has it; see quorrel-cli list --all\n",
       1,
       listed()},
  };
}
