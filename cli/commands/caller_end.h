// How a program that drives a command (a watch, a session) ends it with itself: the end of its
// standard input (--exit-on-eof) or no byte on it for a while (--lease). Watch and session read
// these options alike, and follow the caller alike.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "cli/framework/cli_command.h"
#include "cli/framework/command_host.h"

struct CallerEnd {
  explicit CallerEnd(const GivenOptions& given);
  bool exitOnEof;                        // the end of standard input ends it, mid-command too
  std::optional<std::uint32_t> leaseMs;  // no byte for this long ends it, mid-command too
  std::string leaseText;                 // the lease's DURATION as the user wrote it

  // From now on the host ends the command as asked; with `inputDropped`, the input is read for
  // its end and the lease only.
  void follow(CommandHost& host, bool inputDropped) const;
  // What a lease that ran out is told as: "nothing came for 10s; the watch ended".
  std::string leaseEnded(const char* what) const;
};
