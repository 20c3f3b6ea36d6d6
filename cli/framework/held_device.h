// The device a command works on, as the dispatcher prepares it: the one the name chooses among the
// attached devices, and, for a command that holds it, open. This is the one place the console
// companion chooses and opens: a one-shot command, each line of a session (which keeps its device
// between lines, and after a failure chooses and opens again) and each step of the drive check
// all prepare through it. A failed call's words are noted for the command's outcome.
#pragma once

#include <optional>
#include <string>

#include "cli/framework/cli_command.h"
#include "cli/framework/command_host.h"
#include "cli/framework/command_rows.h"
#include "cli/framework/outcome.h"
#include "device/device_choice.h"
#include "device/device_scope.h"
#include "device/notice_sink.h"

constexpr const char* NO_EEPROM_READ =
    "this FTD2XX.dll cannot read the EEPROM; use check --drive-pins";

class HeldDevice {
 public:
  // QUIET: tells nothing, for a step that only undoes after a failure already noted.
  enum class Failures { NOTED, QUIET };

  HeldDevice(Driver& driver, const CommandHost& host, Failures failures = Failures::NOTED);
  ~HeldDevice() = default;
  HeldDevice(const HeldDevice&) = delete;
  HeldDevice& operator=(const HeldDevice&) = delete;

  // Makes the device ready for a command that uses it so: refuses at once an action the library
  // cannot serve, then chooses by the name unless a device is chosen, refuses (status 2) pins
  // named as the chosen board's chip does not name them, then opens it unless it is open. Status
  // 0, or the refusal's outcome; a failed open forgets the choice.
  Outcome prepare(const NamedDevice& name, DeviceUse use, Action::Needs needs,
                  std::optional<PinFamily> pinsNamed = std::nullopt);
  // Takes the choice another has made and opened, to open it again for itself, by its serial
  // number when that names it alone.
  void choose(const ListedDevice& device, bool serialNamesIt) {
    m_chosen = device;
    m_held = device;
    m_openedBefore = true;
    m_serialNamesIt = serialNamesIt;
  }
  // Whether the board's serial number names it alone among the devices listed when it was chosen.
  bool serialNamesIt() const { return m_serialNamesIt; }

  // Null until prepared so.
  const ListedDevice* chosen() const { return m_chosen ? &*m_chosen : nullptr; }
  DeviceScope* open() { return m_open ? &*m_open : nullptr; }

  // Closes the device and keeps the choice.
  void close() { m_open.reset(); }
  // Closes the device and forgets the choice: the next prepare lists and chooses again, and takes
  // only the board first chosen (by its serial number, else its location), never another that
  // has taken its name.
  void forget();

  // A command that failed on the device: the words of the first failure noted since the last
  // prepare. The board may have been pulled out, so the device is closed and the choice
  // forgotten: the next prepare lists, chooses and opens again. The one place a failure forgets.
  Outcome failed();

 private:
  // Keeps the words of the first notice; with QUIET, of none.
  struct NotedFailure : NoticeSink {
    explicit NotedFailure(Failures failures) : quiet(failures == Failures::QUIET) {}
    void showNotice(const char* text, const char*) override {
      if (!quiet && first.empty()) first = text;
    }
    bool quiet;
    std::string first;
  };

  Driver& m_driver;
  const CommandHost& m_host;
  NotedFailure m_notices;
  std::optional<ListedDevice> m_chosen;
  // The board first chosen: every later choice and open must be this board.
  std::optional<ListedDevice> m_held;
  // Once open, the board is opened again by its serial number when it has one, so that no board
  // plugged in between the listing and the open can take its place.
  bool m_openedBefore = false;
  // Only then is it opened by its serial number: the driver opens the first device with it.
  bool m_serialNamesIt = false;
  DeviceHandle m_slot = nullptr;
  std::optional<DeviceScope> m_open;
};
