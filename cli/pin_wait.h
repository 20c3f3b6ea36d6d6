// wait: on the device held open for it, reads the levels at once and then every `everyMs` until
// each pin named reads the level named, and prints them. With a timeout it gives up once that long
// has passed since the first read (counted from its end) with no read that matched (a read is made
// at the limit itself), printing the last levels read and the pins that did not come. It never
// writes. A request to stop ends it after the read under way.
#pragma once

#include "cli/subcommands.h"

int runWait(CommandContext& context);
