// The device a command works on, as the dispatcher prepares it: the one the name chooses among the
// attached devices, and, for a command that holds it, open. This is the one place the console
// companion chooses and opens: a one-shot command, each line of a session (which keeps its device
// between lines, and after a failure finds and opens it again) and each step of the drive check
// all prepare through it. The name chooses once; from then on the board is its identity
// (board_identity.h), and every open is preceded by a listing that finds that board and proves
// the key it is opened by. A failed call's words are noted for the command's outcome.
#pragma once

#include <optional>
#include <string>

#include "cli/framework/cli_command.h"
#include "cli/framework/command_host.h"
#include "cli/framework/command_rows.h"
#include "cli/framework/outcome.h"
#include "device/board_identity.h"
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
  // cannot serve; unless a device is chosen, or when it is to be opened, lists and finds the
  // board (chosen by the name the first time, by its identity after that); refuses (status 2)
  // pins named as the chosen board's chip does not name them; then opens it, by the key the
  // listing proved, unless it is open. Status 0, or the refusal's outcome; a failed open forgets
  // the choice.
  Outcome prepare(const NamedDevice& name, DeviceUse use, Action::Needs needs,
                  std::optional<PinFamily> pinsNamed = std::nullopt);
  // Holds the board another has chosen, to find and open it again for itself.
  void holdSame(const HeldDevice& other) {
    m_held = other.m_held;
    m_chosen = other.m_chosen;
  }

  // Null until prepared so.
  const ListedDevice* chosen() const { return m_chosen ? &*m_chosen : nullptr; }
  DeviceScope* open() { return m_open ? &*m_open : nullptr; }

  // Closes the device and keeps the choice; the next open finds the board again first.
  void close() { m_open.reset(); }
  // Closes the device and forgets the record it was chosen by: the next prepare lists and takes
  // only the board first chosen, by its identity, never another that has taken its name.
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
  // The board's record as the last listing showed it.
  std::optional<ListedDevice> m_chosen;
  // The board first chosen: every later choice and open must be this board.
  std::optional<BoardIdentity> m_held;
  DeviceHandle m_slot = nullptr;
  std::optional<DeviceScope> m_open;
};
