// The real quorrel.exe, driven from outside as a user would, beside the device simulator. Each
// test starts a fresh program on a fresh bench of simulated devices and reads what reached the
// driver from the simulator's call log.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "res/resource.h"
#include "tests/e2e/call_log.h"
#include "tests/e2e/running_quorrel.h"
#include "tests/e2e/wrong_library.h"
#include "tests/support/utf8_path_win32.h"

namespace {

using Strings = std::vector<std::string>;

// Window lookups compare captions with ==, so these must match the program's titles letter for
// letter. The notice texts below are compared the same way, down to the spaces around the line
// break in REMINDER.
const char* const MAIN_CAPTION = "Vellisto";
const char* const ABOUT_CAPTION = "About quorrel";
const char* const REMINDER =
    "This example requires that the FT232R \n EEPROM be set for CBUS Bit Bang mode.";
const char* const NO_DEVICES = "No FT232R or FT245R devices found.";
const char* const WRITE_FAILED = "Failed to write data to CBUS pins.";
const char* const READ_FAILED = "Failed to read data from CBUS pins.";
const char* const DRIVER_MISSING =
    "The driver library FTD2XX.dll could not be loaded. Install the device driver and start "
    "quorrel again.";

// The pin number is the index into all three arrays, so their orders must agree: output(1, true)
// ticks OUTPUT[1] and then HIGH[1].
const int OUTPUT[] = {IDC_CBUS0_OUTPUT, IDC_CBUS1_OUTPUT, IDC_CBUS2_OUTPUT, IDC_CBUS3_OUTPUT};
const int HIGH[] = {IDC_CBUS0_HIGH, IDC_CBUS1_HIGH, IDC_CBUS2_HIGH, IDC_CBUS3_HIGH};
const int LOW[] = {IDC_CBUS0_LOW, IDC_CBUS1_LOW, IDC_CBUS2_LOW, IDC_CBUS3_LOW};

// The fixture that every test here runs in. The bench is a list of lines that is written to a
// scenario file, the program runs as a separate process, and what reached the driver is read back
// from a log file. The paths of these files travel to the program in environment variables. A run
// goes attach(), start(), actions and endRun(). The bench lines outlive endRun(), so a table test
// must pull() its devices before the next case.
class Quorrel : public testing::Test {
 protected:
  void SetUp() override {
    // Every case drives the program beside the simulator; without it each would wait for
    // windows that never come.
    const std::string simulator = ownFolder() + "\\app\\FTD2XX.dll";
    // A fatal failure in SetUp keeps the test body from running at all.
    ASSERT_TRUE(fileExists(simulator))
        << "the simulator " << simulator << " is missing: the kit is incomplete";
    // The process id and the test name keep the files of two test processes, or of two tests in
    // one process, apart.
    const std::string base = temporaryFolder() + "quorrel-e2e-" +
                             std::to_string(GetCurrentProcessId()) + "-" +
                             testing::UnitTest::GetInstance()->current_test_info()->name();
    m_scenario = base + "-scenario.txt";
    m_log = base + "-calls.log";
    m_report = base + "-inside.txt";
    // Process ids are reused, so a log left by an earlier run could otherwise be counted as calls
    // of this one.
    deleteFile(m_log);
    writeScenario();
    // A child process receives a copy of the environment when it is created, so these variables
    // must be set before launch().
    setEnvironmentText("QUORREL_SIM_SCENARIO", m_scenario);
    setEnvironmentText("QUORREL_SIM_LOG", m_log);
    setEnvironmentText("QUORREL_SIM_INSPECT", m_report);
  }

  void TearDown() override { endRun(); }

  // Closes the program if it still runs, checks how it ended and that every handle it opened
  // was closed once, and forgets its files; a table of cases calls it between two cases.
  void endRun() {
    // SC_CLOSE is posted to the main dialog as a user's close would be. A program still running
    // after 5 seconds is left to the destructor, which m_program.reset() runs below.
    if (m_program && !m_program->hasEnded()) {
      m_program->systemCommand(m_main, SC_CLOSE);
      m_program->waitForEnd(5);
    }
    // The exit code means something only once the process has ended; until then Windows reports
    // STILL_ACTIVE in its place.
    if (m_program && m_program->hasEnded()) {
      EXPECT_EQ(m_program->exitCode(), 0u)
          << std::hex << "the program ended with 0x" << m_program->exitCode() << " (a crash?)";
    }
    // The log is judged after the program had its chance to close its last handle, and before the
    // loop below deletes it.
    expectEveryOpenedHandleClosedOnce();
    // Dropping the program first ends a process that is still running, so it cannot write to the
    // files again after they are deleted.
    m_program.reset();
    for (const std::string& file : {m_scenario, m_scenario + ".bench", m_log, m_report}) {
      deleteFile(file);
    }
  }

  // --- the bench of simulated devices
  void attach(const std::string& type, const std::string& description,
              const std::string& options = "") {
    // attach("6", "Alpha", "inputs=0x4") writes the line: device 6 "Alpha" inputs=0x4. The quotes
    // around the description are what pull() searches for.
    scenarioLine("device " + type + " \"" + description + "\" " + options);
  }
  void pull(const std::string& description) {
    // Removes every line with that description, so two devices of the same name go together.
    // Searching with both quotes keeps "Alpha" from matching "Alpha 2". erase() returns the next
    // element, so the iterator moves on by itself only when the line stays.
    for (auto it = m_scenarioLines.begin(); it != m_scenarioLines.end();) {
      it = it->find("\"" + description + "\"") != std::string::npos ? m_scenarioLines.erase(it)
                                                                    : it + 1;
    }
    writeScenario();
  }
  void scenarioLine(const std::string& line) {
    m_scenarioLines.push_back(line);
    writeScenario();
  }
  // The whole file is rewritten at each change, and the stream closes it on return, so a running
  // program can find the new bench at its next look.
  void writeScenario() {
    std::ofstream file(streamPath(m_scenario));
    for (const std::string& device : m_scenarioLines) file << device << "\n";
  }
  // Reads the log anew on each call, which lets waitFor() conditions watch it grow. Before the
  // first driver call there may be no file, and the result is then empty.
  Strings calls() const { return logLines(readFile(m_log)); }
  Strings callsStartingWith(const std::string& operation) const {
    Strings found;
    for (const std::string& line : calls()) {
      if (startsWith(line, operation)) found.push_back(line);
    }
    return found;
  }

  // --- the program
  void launch(const std::string& program = ownFolder() + "\\app\\quorrel.exe",
              const std::string& folder = "") {
    m_program = std::make_unique<RunningQuorrel>(program, folder);
    // An ASSERT in a helper returns from that helper only; the test that called it goes on with
    // the failure recorded.
    ASSERT_TRUE(m_program->started()) << "could not start " << program;
  }
  // Brings the program up to a usable main dialog. The order is fixed: the reminder comes first
  // and holds the dialog back, so m_main and m_combo can be looked up only after it has been
  // dismissed. Tests in which the program never gets that far use launch() alone.
  void start(const std::string& program = ownFolder() + "\\app\\quorrel.exe") {
    launch(program);
    ASSERT_TRUE(waitFor([&] { return m_program->findWindow("Attention") != nullptr; }))
        << "no start-up reminder; the user saw " << m_program->describeScreen();
    EXPECT_EQ(m_program->findWindow(MAIN_CAPTION), nullptr)
        << "the dialog is shown only once the reminder is dismissed";
    dismissNotice("Attention", REMINDER);
    // The condition also stores the handle: each poll assigns m_main, and the wait ends at the
    // first one that is not null.
    ASSERT_TRUE(waitFor([&] { return (m_main = m_program->findWindow(MAIN_CAPTION)) != nullptr; }))
        << "no main dialog; the user saw " << m_program->describeScreen();
    m_combo = m_program->control(m_main, IDC_DEVICE_COMBO);
  }
  RunningQuorrel& program() { return *m_program; }
  void pressKey(UINT key) {
    EXPECT_TRUE(m_program->pressKey(key))
        << "key " << key << " could not be delivered: no window of quorrel took the keyboard "
        << "focus, even brought to the foreground; the user saw " << m_program->describeScreen();
  }

  // Waits for the notice, checks what the user reads on it, and presses its OK.
  void dismissNotice(const std::string& caption, const std::string& text) {
    expectNotice(caption, text);
    pressOkOn(caption);
  }
  void expectNotice(const std::string& caption, const std::string& text) {
    // Filled by the condition below and kept outside it, so that the buttons and the icon checked
    // afterwards come from the same reading that matched the caption and the text. A window caught
    // half built fails the match and is read again.
    Notice notice;
    const bool shown = waitFor([&] {
      return m_program->readNotice(notice) && notice.caption == caption && notice.text == text;
    });
    ASSERT_TRUE(shown) << "expected the notice \"" << caption << ": " << text << "\"; the user saw "
                       << m_program->describeScreen();
    EXPECT_EQ(notice.buttons, Strings{"OK"}) << "the notice offers OK only";
    EXPECT_FALSE(notice.hasIcon) << "the notice shows no icon";
  }
  void pressOkOn(const std::string& caption) {
    HWND window = m_program->findWindow(caption);
    ASSERT_NE(window, nullptr) << "no \"" << caption << "\" window to press OK on";
    m_program->pressOk(window);
    // pressOk() only posts the click, so the window is still there when it returns. Hidden counts
    // as gone, because a dialog may be hidden shortly before it is destroyed.
    ASSERT_TRUE(waitFor([&] { return !IsWindow(window) || !IsWindowVisible(window); }))
        << "\"" << caption << "\" stayed up after OK";
  }
  // Looks once and does not wait, so it proves something only after the action has finished. For a
  // button press that is after expectTransactionEnded(), since the close comes after the notice.
  void expectNoNotice() {
    Notice notice;
    EXPECT_FALSE(m_program->readNotice(notice))
        << "unexpected notice \"" << notice.caption << ": " << notice.text << "\"";
  }

  // --- the device list
  Strings openList() {
    // Taken before the list opens, so that the wait below wants one more copy than there have been
    // builds: after two earlier openings it waits for the third copy-list line.
    const std::size_t lists = callsStartingWith("build-list").size();
    m_program->openList(m_combo);
    EXPECT_TRUE(waitFor([&] { return callsStartingWith("copy-list").size() > lists; }))
        << "opening the list did not read the driver's list";
    return m_program->entries(m_combo);
  }
  void closeList() {
    m_program->closeList(m_combo);
    // The closing message is posted, so the drop-down state is polled until the program has
    // handled it.
    EXPECT_TRUE(waitFor([&] { return !SendMessageW(m_combo, CB_GETDROPPEDSTATE, 0, 0); }));
  }
  void choose(const std::string& description) {
    const Strings entries = openList();
    int index = -1;
    // The loop does not stop at a match, so among equal descriptions the last one is chosen: with
    // Alpha, Alpha, Beta, choose("Alpha") selects index 1.
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (entries[i] == description) index = static_cast<int>(i);
    }
    ASSERT_GE(index, 0) << "\"" << description << "\" is not in the list:" << join(entries);
    m_program->select(m_combo, index);
    closeList();
  }

  // --- the pins
  void setCheck(int id, bool checked) {
    // A click toggles a check box, so one that already has the wanted state must not be clicked.
    // Unchecking works for the output boxes only; a radio button is cleared by checking its
    // partner.
    if ((m_program->checkState(m_main, id) == BST_CHECKED) == checked) return;
    m_program->click(m_main, id);
    ASSERT_TRUE(waitFor([&] {
      return (m_program->checkState(m_main, id) == BST_CHECKED) == checked;
    })) << "control "
        << id << " did not take the click";
  }
  void output(int pin, bool high) {
    setCheck(OUTPUT[pin], true);
    setCheck(high ? HIGH[pin] : LOW[pin], true);
  }
  void input(int pin, bool showHigh) {
    setCheck(OUTPUT[pin], false);
    setCheck(showHigh ? HIGH[pin] : LOW[pin], true);
  }
  // What the user sees for each pin: "out", "in", then "High" or "Low".
  Strings pinRows() const {
    Strings rows;
    for (int n = 0; n < 4; ++n) {
      // Both buttons of a pair are read, because exactly one of them must be checked. Both,
      // neither, or the -1 of a control that did not answer gives "High/Low broken", which no
      // expected row contains.
      const int high = m_program->checkState(m_main, HIGH[n]);
      const int low = m_program->checkState(m_main, LOW[n]);
      std::string level = high == BST_CHECKED && low == BST_UNCHECKED   ? "High"
                          : high == BST_UNCHECKED && low == BST_CHECKED ? "Low"
                                                                        : "High/Low broken";
      rows.push_back(
          std::string(m_program->checkState(m_main, OUTPUT[n]) == BST_CHECKED ? "out " : "in ") +
          level);
    }
    return rows;
  }

  // --- the buttons: each press ends with a close, after any notice it shows
  void press(int button) {
    // Counted before the click, since the program may log its close before a later count could be
    // taken. With one close already in the log, m_pendingCloses becomes 2, and
    // expectTransactionEnded() waits for that total.
    const std::size_t closes = callsStartingWith("close").size();
    m_program->click(m_main, button);
    m_pendingCloses = closes + 1;
  }
  void expectTransactionEnded() {
    ASSERT_TRUE(waitFor([&] { return callsStartingWith("close").size() >= m_pendingCloses; }))
        << "the transaction did not close the device; the user saw " << m_program->describeScreen()
        << "; the driver got:" << join(calls());
  }
  void pressSetBits() {
    press(IDC_SET_BITS);
    expectTransactionEnded();
  }
  void pressReadBits() {
    press(IDC_READ_BITS);
    expectTransactionEnded();
  }

  // From inside the program: the windows' icons and system menus.
  std::string inside() { return m_program->inspect(m_report); }

  void expectEveryOpenedHandleClosedOnce() {
    EXPECT_EQ(handleFaults(calls()), Strings{}) << "the driver got:" << join(calls());
  }

  std::unique_ptr<RunningQuorrel> m_program;
  // Both window handles belong to the current run; start() replaces them for the next one.
  HWND m_main = nullptr;
  HWND m_combo = nullptr;

 private:
  Strings m_scenarioLines;
  std::string m_scenario, m_log, m_report;
  // The total number of close lines the log must reach, not a number still to come. press() sets
  // it anew each time, which matters because endRun() deletes the log and the count starts again
  // from zero.
  std::size_t m_pendingCloses = 0;
};

TEST_F(Quorrel, StartsWithTheReminderThenTheDefaultPinsCentredOnTheScreen) {
  attach("6", "Alpha");
  start();

  EXPECT_EQ(pinRows(), (Strings{"in High", "in High", "in High", "in High"}));
  // The entries are read without opening the list, because opening it would call the driver and
  // spoil the next check.
  EXPECT_EQ(RunningQuorrel::entries(m_combo), Strings{});
  EXPECT_EQ(calls(), Strings{}) << "nothing reaches the driver before the user asks";
  RECT work;
  // The work area is the primary screen without the taskbar, and that is what the dialog is
  // centred on.
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  const Rect dialog = RunningQuorrel::rectOf(m_main);
  const Rect screen{work.left, work.top, work.right, work.bottom};
  // quorrel and this test are both DPI-aware (each has a manifest that says so), so both
  // rectangles are in physical pixels at any display scaling. Windows centres the dialog to the
  // pixel, and each centre here is a whole pixel rounded down: they differ by at most 1.
  EXPECT_NEAR(dialog.centreX(), screen.centreX(), 1);
  EXPECT_NEAR(dialog.centreY(), screen.centreY(), 1);
  EXPECT_NE(inside().find("window \"Vellisto\" icons=1,1 "), std::string::npos)
      << "the dialog carries the application icon, large and small:\n"
      << inside();
}

TEST_F(Quorrel, WithNothingChosenBothButtonsSayTheyFailedAndOpenNothing) {
  attach("6", "Alpha");
  start();

  // Enter is sent as a key, not through press(), to show that it works the Set Bits button: the
  // notice that follows is the one for a failed write.
  pressKey(VK_RETURN);
  dismissNotice("Error", WRITE_FAILED);
  press(IDC_READ_BITS);
  dismissNotice("Error", READ_FAILED);
  // Even with no device chosen the read ends in a close call, so there is one to wait for although
  // nothing was opened.
  expectTransactionEnded();

  EXPECT_TRUE(callsStartingWith("open").empty()) << "the driver got:" << join(calls());
  EXPECT_TRUE(IsWindow(m_main)) << "Enter never closes the dialog";
  // The rows started as High, so Low here can only come from the failed read.
  EXPECT_EQ(pinRows(), (Strings{"in Low", "in Low", "in Low", "in Low"}))
      << "a failed read shows every pin Low";
}

TEST_F(Quorrel, SaysNoDevicesFoundWhenNoneCanBeDriven) {
  const struct {
    const char* name;
    Strings devices;
  } cases[] = {
      {"nothing attached", {}},
      {"only other kinds", {"7|Hub", "8|Hi-speed", "9|X-series", "0|Old"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::string& device : c.devices) {
      // Each entry is one character of type, a bar, and the description: "7|Hub" attaches type 7
      // with the name Hub.
      attach(device.substr(0, 1), device.substr(2));
    }
    start();
    // Goes past the fixture's openList(), which waits for a copy-list call and reads the entries
    // at once; here the notice has to be dismissed first.
    m_program->openList(m_combo);
    dismissNotice("Error", NO_DEVICES);
    EXPECT_EQ(RunningQuorrel::entries(m_combo), Strings{});
    closeList();
    endRun();
    // endRun() deletes the scenario file but keeps the bench lines, so without this the devices
    // would return in the next case.
    for (const std::string& device : c.devices) pull(device.substr(2));
  }
}

TEST_F(Quorrel, ListsOnlyDrivableDevicesSortedWithDuplicatesAndRereadsTheDriverEachTime) {
  attach("6", "Beta");
  attach("7", "Hub");
  attach("5", "Alpha");
  attach("8", "Hi-speed");
  attach("6", "Alpha");
  start();

  // Types 6 and 5 are listed, 7 and 8 are not. The two Alphas are separate devices, of types 6 and
  // 5, and both must stay.
  EXPECT_EQ(openList(), (Strings{"Alpha", "Alpha", "Beta"}));
  RunningQuorrel::select(m_combo, 2);
  closeList();
  EXPECT_EQ(RunningQuorrel::selection(m_combo), 2);

  // Attached while the program runs, so it can appear only if opening the list asks the driver
  // again.
  attach("5", "Gamma");
  EXPECT_EQ(openList(), (Strings{"Alpha", "Alpha", "Beta", "Gamma"}));
  // The previous choice is gone from the field. Which entry the open list then marks is the
  // combo box's own affair: Wine's marks the first entry added as soon as the pointer moves.
  EXPECT_EQ(windowText(m_combo), "") << "opening the list discards the previous choice";
  closeList();
  expectNoNotice();
}

TEST_F(Quorrel, CopesWithAFullDescriptionFieldAndAShortenedList) {
  attach("6", "Wide", "unterminated");
  attach("6", "Counted but never delivered");
  // Two devices are on the bench but only one entry is expected, so the program must go by what
  // was delivered, not by the count it was told first.
  scenarioLine("short-list 1");
  start();

  std::string wide;
  while (wide.size() < 64) wide += "Wide";
  EXPECT_EQ(openList(), Strings{wide}) << "the description fills its field and stops there";
  RunningQuorrel::select(m_combo, 0);
  closeList();
  pressSetBits();

  // The same 64 characters, "Wide" sixteen times, must reach the driver as the name to open; a
  // name cut short or run on would not find the device.
  EXPECT_TRUE(startsWith(callsStartingWith("open").at(0),
                         "open description=\"" + wide + "\" flags=2 status=0"))
      << "the driver got:" << join(calls());
  expectNoNotice();
}

TEST_F(Quorrel, SetBitsSendsEveryPinInOneByteToTheChosenDevice) {
  attach("6", "Alpha");
  attach("6", "Beta board");
  start();
  choose("Beta board");
  // The high half of the byte holds the directions and the low half the levels, with CBUS0 in the
  // lowest bit. Outputs 1 and 3 give 0xA, and only pin 1 is driven High, which gives 0x2, so the
  // mask is 0xA2. Pin 2 is an input set to High and must add nothing; otherwise the byte would be
  // 0xA6.
  input(0, false);
  output(1, true);
  input(2, true);
  output(3, false);

  pressSetBits();
  // The second press shows that each one opens and closes the device for itself and sends the same
  // byte.
  pressSetBits();

  const Strings lines = calls();
  Strings transaction;
  // Choosing the device has logged list calls too. Without them each press leaves three lines,
  // open, set-bit-mode and close, so press t starts at index 3 * t.
  for (const std::string& line : lines) {
    if (!startsWith(line, "build-list") && !startsWith(line, "copy-list"))
      transaction.push_back(line);
  }
  ASSERT_EQ(transaction.size(), 6u) << "two whole transactions; the driver got:" << join(lines);
  for (int t = 0; t < 2; ++t) {
    SCOPED_TRACE(t == 0 ? "first press" : "second press");
    const std::string handle = field(transaction[3 * t], "handle");
    EXPECT_TRUE(startsWith(transaction[3 * t], "open description=\"Beta board\" flags=2 status=0"))
        << transaction[3 * t];
    EXPECT_EQ(transaction[3 * t + 1],
              "set-bit-mode handle=" + handle + " mask=0xA2 mode=0x20 status=0");
    EXPECT_EQ(transaction[3 * t + 2], "close handle=" + handle + " status=0");
  }
  expectNoNotice();
}

TEST_F(Quorrel, ReadBitsShowsTheLevelsJustDrivenAndLeavesTheOutputBoxesAlone) {
  attach("6", "Alpha", "inputs=0x4");
  start();
  choose("Alpha");
  output(0, true);
  output(1, false);
  input(3, false);

  pressSetBits();
  pressReadBits();

  // CBUS0 driven High, CBUS1 driven Low, CBUS2 an input read High, CBUS3 an input read Low.
  EXPECT_EQ(pinRows(), (Strings{"out High", "out Low", "in High", "in Low"}));
  EXPECT_EQ(callsStartingWith("set-bit-mode").size(), 1u) << "a read sends no mode or mask";
  // The directions of outputs 0 and 1 give 0x3. The levels are 0x1 for CBUS0 driven High and 0x4
  // for the input CBUS2, together 0x5, hence 0x35.
  EXPECT_EQ(field(callsStartingWith("get-bit-mode").at(0), "state"), "0x35");
  expectNoNotice();
}

TEST_F(Quorrel, AFailedCallIsReportedWhileTheDeviceIsStillOpenThenClosed) {
  const struct {
    const char* name;
    const char* fault;
    int button;
    const char* notice;
    const char* failedCall;
  } cases[] = {
      {"set", "fail-set", IDC_SET_BITS, WRITE_FAILED, "set-bit-mode"},
      {"get", "fail-get", IDC_READ_BITS, READ_FAILED, "get-bit-mode"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    attach("6", "Faulty", c.fault);
    start();
    choose("Faulty");
    press(c.button);
    // Checked but not yet dismissed: the open notice holds the program in the middle of its
    // transaction, so the log can be read before the close is made.
    expectNotice("Error", c.notice);
    const Strings whileUp = calls();
    ASSERT_FALSE(whileUp.empty());
    EXPECT_TRUE(startsWith(whileUp.back(), c.failedCall))
        << "the device is still open:" << join(whileUp);
    pressOkOn("Error");
    expectTransactionEnded();
    endRun();
    pull("Faulty");
  }
}

TEST_F(Quorrel, ADevicePulledAfterTheListWasBuiltGivesTheTransactionsNotice) {
  attach("6", "Alpha");
  start();
  choose("Alpha");
  // The combo box still shows the name it read earlier, so the press tries to open a device that
  // is no longer on the bench.
  pull("Alpha");

  press(IDC_SET_BITS);
  dismissNotice("Error", WRITE_FAILED);
  expectTransactionEnded();

  const Strings opens = callsStartingWith("open");
  ASSERT_EQ(opens.size(), 1u);
  EXPECT_NE(field(opens[0], "status"), "0");
  // A failed open does not cut the transaction short: the mode call is still made, with a null
  // handle, and one notice covers both failures.
  EXPECT_EQ(field(callsStartingWith("set-bit-mode").at(0), "handle"), "00000000");
}

TEST_F(Quorrel, TheSystemMenuOpensTheAboutBoxOverTheDialog) {
  start();
  const std::string menus = inside();
  const std::string mainMenu = menus.substr(menus.find("window \"Vellisto\""));
  // 16 is the item's command in decimal, the 0x0010 that the cases below send.
  EXPECT_NE(mainMenu.find("|-|&About quorrel...#16\n"), std::string::npos)
      << "the system menu ends with a separator and the About item:\n"
      << menus;

  const struct {
    unsigned command;
    UINT closeWith;
  } cases[] = {{0x0010, 0}, {0x0013, VK_ESCAPE}};
  // Windows uses the low four bits of a WM_SYSCOMMAND value for itself, so a program must mask
  // them off: 0x0013 & 0xFFF0 is 0x0010, and both cases must open the box. A closeWith of 0 means
  // the box is closed by its OK button.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "command 0x" << std::hex << c.command);
    RunningQuorrel::systemCommand(m_main, c.command);
    HWND about = nullptr;
    ASSERT_TRUE(waitFor([&] { return (about = program().findWindow(ABOUT_CAPTION)) != nullptr; }))
        << "the user saw " << program().describeScreen();
    EXPECT_FALSE(IsWindowEnabled(m_main)) << "the dialog takes no input while the box is up";
    const Rect box = RunningQuorrel::rectOf(about);
    const Rect dialog = RunningQuorrel::rectOf(m_main);
    EXPECT_NEAR(box.centreX(), dialog.centreX(), 1);
    EXPECT_NEAR(box.centreY(), dialog.centreY(), 1);
    if (c.closeWith) {
      pressKey(c.closeWith);
    } else {
      RunningQuorrel::pressOk(about);
    }
    ASSERT_TRUE(waitFor([&] { return program().findWindow(ABOUT_CAPTION) == nullptr; }));
    // The dialog has to take input again before the next case sends its command.
    EXPECT_TRUE(waitFor([&] { return IsWindowEnabled(m_main) != FALSE; }));
  }
  EXPECT_TRUE(IsWindow(m_main));
}

// F1 asks the application for help, which quorrel has none of: the key reaches the dialog, and
// nothing that the user can see changes, in either dialog.
TEST_F(Quorrel, F1AsksForHelpInEitherDialogAndHarmsNothing) {
  attach("6", "Alpha");
  start();
  choose("Alpha");
  output(2, false);
  // Gathers captions, pin rows, focus and the chosen entry into one value, so a single comparison
  // shows whether anything moved.
  const auto seen = [&] {
    return std::make_tuple(program().visibleCaptions(), pinRows(), program().focus(),
                           RunningQuorrel::selection(m_combo));
  };
  const auto before = seen();
  // The local name hides the fixture's calls(), hence the this-> here and at the end.
  const std::size_t calls = this->calls().size();
  pressKey(VK_F1);
  // This wait also gives the posted key half a second to take effect before the screen is
  // compared.
  EXPECT_FALSE(program().waitForEnd(0.5)) << "the program ended: " << program().describeScreen();
  EXPECT_EQ(seen(), before) << "F1 in the dialog changed what the user sees: "
                            << program().describeScreen();

  RunningQuorrel::systemCommand(m_main, 0x0010);
  HWND about = nullptr;
  ASSERT_TRUE(waitFor([&] { return (about = program().findWindow(ABOUT_CAPTION)) != nullptr; }));
  const Strings withTheBox = program().visibleCaptions();
  pressKey(VK_F1);
  EXPECT_FALSE(program().waitForEnd(0.5));
  EXPECT_EQ(program().visibleCaptions(), withTheBox) << "F1 in the About box";
  // Comparing handles catches a box that was closed and opened again under the same caption.
  EXPECT_EQ(program().findWindow(ABOUT_CAPTION), about) << "the About box is still the same one";
  RunningQuorrel::pressOk(about);
  ASSERT_TRUE(waitFor([&] { return program().findWindow(ABOUT_CAPTION) == nullptr; }))
      << "the user saw " << program().describeScreen();
  EXPECT_EQ(seen(), before);
  EXPECT_EQ(this->calls().size(), calls) << "F1 reached the driver";
  expectNoNotice();
}

TEST_F(Quorrel, EndsWhenTheDialogIsClosedInAnyWay) {
  const struct {
    const char* name;
    UINT message;
    WPARAM wParam;
  } cases[] = {
      {"Escape", WM_KEYDOWN, VK_ESCAPE},
      {"the close button or the system menu's Close", WM_SYSCOMMAND, SC_CLOSE},
      {"a request to close the window", WM_CLOSE, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    start();
    if (c.message == WM_KEYDOWN) {
      pressKey(static_cast<UINT>(c.wParam));
    } else {
      PostMessageW(m_main, c.message, c.wParam, 0);
    }
    // Must come before endRun(), which sends SC_CLOSE itself and would hide a program that ignored
    // the case's own way of closing.
    EXPECT_TRUE(program().waitForEnd())
        << "still running; the user saw " << program().describeScreen();
    endRun();
  }
}

TEST_F(Quorrel, WithoutTheDriverLibrarySaysSoAndEnds) {
  // A library in the system directory would be found by the program, and neither case could then
  // show it missing.
  if (driverLibraryInstalled()) GTEST_SKIP() << DRIVER_INSTALLED;
  const std::string build = ownFolder() + "\\..";
  const struct {
    const char* name;
    std::string folder;
  } cases[] = {
      {"no library anywhere", ""},
      {"a library in the current directory only", build + "\\simulator"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // launch() and not start(), since the error notice comes in place of the reminder and no main
    // dialog follows.
    launch(build + "\\quorrel.exe", c.folder);
    dismissNotice("Error", DRIVER_MISSING);
    EXPECT_TRUE(program().waitForEnd()) << "the user saw " << program().describeScreen();
    EXPECT_EQ(program().exitCode(), 0u);
    EXPECT_EQ(calls(), Strings{}) << "the planted library was loaded";
    endRun();
  }
}

TEST_F(Quorrel, SaysWhatIsWrongWithTheLibraryBesideItAndEnds) {
  // The library lacking an operation is unloaded before the program ends; its inspection
  // thread must not be waiting inside it then.
  SetEnvironmentVariableA("QUORREL_SIM_INSPECT", nullptr);
  // In each case endRun() ends the program before the folder object, which holds the copy it runs
  // from, goes out of scope.
  for (const WrongLibraryCase& c : wrongLibraryCases()) {
    SCOPED_TRACE(c.name);
    const WrongLibraryFolder folder(ownFolder() + "\\..\\quorrel.exe", c.kind);
    ASSERT_TRUE(folder.ready());
    launch(folder.program());
    dismissNotice("Error", c.notice);
    EXPECT_TRUE(program().waitForEnd()) << "the user saw " << program().describeScreen();
    EXPECT_EQ(program().exitCode(), 0u);
    EXPECT_EQ(calls(), Strings{}) << "the driver was called";
    endRun();
  }
}

TEST_F(Quorrel, NeedsNothingOfTheLibraryButItsSixOperations) {
  // A library without the console's EEPROM read is complete for the window.
  const WrongLibraryFolder folder(ownFolder() + "\\..\\quorrel.exe",
                                  WrongLibraryFolder::Kind::NO_EEPROM_READ);
  ASSERT_TRUE(folder.ready());
  attach("6", "Alpha", "inputs=0x4");
  start(folder.program());
  choose("Alpha");
  output(1, true);

  pressSetBits();
  pressReadBits();

  expectNoNotice();
  // Pin 1 is driven High and inputs=0x4 raises pin 2. Pins 0 and 3 began as High and read Low, so
  // the rows show a real read.
  EXPECT_EQ(pinRows(), (Strings{"in Low", "out High", "in High", "in Low"}));
  // Called here and not left to TearDown, which runs only after the folder object has been
  // destroyed, while the program still runs from that folder.
  endRun();
}

}  // namespace
