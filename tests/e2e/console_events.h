// The events a console sends its programs to stop them (Ctrl+C, Ctrl+Break, the console closing),
// delivered to a program in a console of its own as a user's key or click would be. Only a
// process attached to a console can send it an event, so a helper does it: this test program
// run again with DELIVER_CONSOLE_EVENT, without a console of its own, which attaches to the
// target's, sends the event and ends; the test program's own console is never touched.
#pragma once

#include <windows.h>

#include <string>

enum class ConsoleEvent { CTRL_C, CTRL_BREAK, CLOSE };

// The first argument that makes the test program the helper; the second is "EVENT:PROCESS-ID".
constexpr const char* DELIVER_CONSOLE_EVENT = "--deliver-console-event";

// Sends `event` to the console of the process `processId`. Empty once it is sent; otherwise
// why it could not be ("GenerateConsoleCtrlEvent failed with error 6").
std::string deliverConsoleEvent(DWORD processId, ConsoleEvent event);

// The helper's whole work, from its second argument: its exit status, 0 when the event was sent.
int deliverAsHelper(const char* argument);

// Whether the tests run under Wine, which ends a console's programs when it closes without the
// close event.
bool underWine();
