// What a command starts from: its parsed words, the driver, what it needs of the process, and
// the device the dispatcher prepared for it. A session also reads its rows from the table and
// writes its replies through the renderer; `session` is what it keeps between its commands, null
// outside a session.
#pragma once

#include <cstdint>
#include <optional>

#include "cli/framework/cli_command.h"
#include "cli/framework/command_host.h"
#include "cli/framework/command_rows.h"
#include "cli/framework/held_device.h"
#include "cli/framework/renderer.h"
#include "device/driver.h"
#include "pins/pin_settings.h"

// What a session keeps from one command to the next.
struct SessionState {
  PinSettings written{};  // what it last wrote to the pins
  // When its last successful write was made (the clock's time just before the driver call).
  std::optional<std::int64_t> lastWriteMade;
};

// Where a command runs: everything of its context but the command itself.
struct Surroundings {
  Driver& driver;
  CommandHost& host;
  HeldDevice& device;  // chosen for CHOSEN; chosen and open for HELD_OPEN
  Renderer& renderer;
  const CommandTable& table;
  SessionState* session = nullptr;  // null outside a session
};

struct CommandContext : Surroundings {
  const CliCommand& command;
};
