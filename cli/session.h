// session: one board held open for a script or a test framework. Once the device the key names
// is open, the first line on standard output is "ready" and the board in `list --long`'s form;
// then each line of standard input is one command of the session's table, answered by exactly
// one line, written before the next line is read: "ok" (and the levels, for read and wait),
// "timeout: " and why with the last levels, or "error: " and the one-shot command's words. A line
// that is blank or a comment (#) gets no reply. A failed driver call closes the device; the next
// command that needs it lists, chooses by the same key and opens it again, with no memory of what
// was written before. The exit status is 0 when every reply was ok, otherwise that of the first
// that was not; with --stop-on-error the session ends there.
#pragma once

#include "cli/subcommands.h"

int runSession(CommandContext& context);

// The session's own commands; read and wait are the one-shot ones.
int runSessionSet(CommandContext& context);
int runSessionSleep(CommandContext& context);
int runSessionQuit(CommandContext& context);
