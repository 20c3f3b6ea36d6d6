// wait: on the device held open for it, reads the levels at once and then every `everyMs` until
// each pin named reads the level named, and gives them. With a timeout it gives up once that long
// has passed since the first read (counted from its end) with no read that matched (a read is made
// at the limit itself), with status 4, the last levels read and the pins that did not come. It
// never writes. A request to stop ends it after the read under way. It says when the levels came:
// from its first read to the read that met them, and in a session from the session's last write,
// each read stamped when its driver call returned, in whole milliseconds rounded up.
#pragma once

#include <cstdint>

#include "cli/framework/command_context.h"
#include "cli/framework/outcome.h"

Outcome runWait(CommandContext& context);

// The whole milliseconds from one time of the clock to a later one, rounded up: never less than
// the time that passed.
std::uint32_t wholeMsSince(std::int64_t from, std::int64_t to);
