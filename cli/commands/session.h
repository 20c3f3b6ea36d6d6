// session: one board held open for a script or a test framework. Once the dispatcher has opened
// the device the key names, the renderer says it is ready with the board; then each line of
// standard input is one command of the session's table, sent through the same dispatcher as a
// one-shot command on the device the session holds, and answered by exactly one reply, written
// before the next line is read. A line that is blank or a comment (#) gets no reply; one too long
// or holding a NUL byte gets an error. A failed driver call closes the device; the next command
// that needs it lists, chooses by the same key and opens it again, and first sets the pins as the
// session last wrote them, with a note on standard error. The exit status is 0 when every reply
// was ok, otherwise that of the first that was not; with --stop-on-error the session ends there.
// With --exit-on-eof the end of standard input ends it at once, in the middle of a command too
// (after the driver call under way, and with no reply). With --release, however it ends, every
// pin is made an input before the close, unless the device has failed.
#pragma once

#include "cli/framework/command_context.h"
#include "cli/framework/outcome.h"

Outcome runSession(CommandContext& context);

// The session's own commands; read and wait are the one-shot ones.
Outcome runSessionSet(CommandContext& context);
Outcome runSessionSleep(CommandContext& context);
Outcome runSessionQuit(CommandContext& context);
Outcome runSessionVersion(CommandContext& context);
Outcome runSessionHelp(CommandContext& context);
