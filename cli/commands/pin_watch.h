// watch: on the device held open for it, reads the levels at once and then every `--every` (10 ms
// unless given), and gives the first read and then every read that differs from the one before,
// as it comes, each with its time from the first read (stamped when its driver call returned,
// in whole milliseconds rounded up) and the pins that changed. A change shorter than the period
// can be missed. It drives nothing. It ends when --for has passed, when the --until levels are
// read (that read given first), on a request to stop, when a read fails (status 1), or when a
// line cannot be written (the reader is gone).
#pragma once

#include "cli/framework/command_context.h"
#include "cli/framework/outcome.h"
#include "cli/framework/word_readers.h"

Outcome runWatch(CommandContext& context);

// watch's plain words: the levels of --until, which it needs; none without it.
std::string readUntilLevels(const Subcommand& row, const Words& words, const GivenOptions& options,
                            Operands& operands);
