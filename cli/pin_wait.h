// wait: on one open device, reads the levels at once and then every `everyMs` until each pin
// named reads the level named, and prints them. With a timeout it gives up once that long has
// passed since the first read (counted from its end) with no read that matched (a read is made
// at the limit itself), printing the last levels read and the pins that did not come. It never
// writes.
#pragma once

#include "cli/cli_command.h"
#include "cli/cli_host.h"
#include "device/driver.h"

int runWait(const CliCommand& command, Driver& driver, CliHost& host);
