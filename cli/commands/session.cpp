#include "cli/commands/session.h"

#include <string>
#include <vector>

#include "cli/commands/timed_writes.h"
#include "cli/framework/command_line.h"
#include "cli/framework/dispatcher.h"

namespace {

bool ignored(const std::string& line) {
  const std::size_t first = line.find_first_not_of(" \t");
  return first == std::string::npos || line[first] == '#';
}

class Session {
 public:
  explicit Session(CommandContext& context) : m_context(context) {}

  int run() {
    const CommandHost& host = m_context.host;
    Renderer& renderer = m_context.renderer;
    renderer.ready(*m_context.device.chosen());
    int status = EXIT_DONE;
    std::string line;
    while (!host.stopRequested() && !renderer.outputFailed() && m_context.host.readLine(line)) {
      if (ignored(line)) continue;
      bool ends = false;
      const Outcome reply = answer(line, ends);
      // Stopped in the middle: the command's call has finished and the device is closed next.
      if (host.stopRequested()) break;
      renderer.reply(reply);
      if (status == EXIT_DONE) status = reply.status;
      if (ends || (reply.status != EXIT_DONE && m_context.command.stopOnError)) break;
    }
    return status;
  }

 private:
  Outcome answer(const std::string& line, bool& ends) {
    const ParsedCommandLine parsed = parseSessionLine(line, m_context.table);
    if (!parsed.command) return Outcome::failed(EXIT_USAGE, parsed.usageError);
    // A session's command names no device: it acts on the session's.
    CliCommand command = *parsed.command;
    command.device = m_context.command.device;
    ends = command.subcommand->inSession == Subcommand::InSession::ENDS_IT;
    Outcome outcome = dispatch(command, {m_context.driver, m_context.host, m_context.device,
                                         m_context.renderer, m_context.table, &m_written});
    // After a failed call the board may have been pulled out: the next command that needs it
    // chooses and opens it again, and what was written is forgotten.
    const bool failed = outcome.status != EXIT_DONE && outcome.status != EXIT_TIMED_OUT;
    if (failed && command.action->use == DeviceUse::HELD_OPEN) {
      m_context.device.forget();
      m_written = PinSettings{};
    }
    return outcome;
  }

  CommandContext& m_context;
  PinSettings m_written{};
};

}  // namespace

Outcome runSession(CommandContext& context) {
  Session session(context);
  const int status = session.run();
  return {status, {}, {}, {}};
}

Outcome runSessionSet(CommandContext& context) {
  // Each group changes the pins it names, on top of what was last written.
  PinSettings merged = *context.written;
  std::vector<TimedWrite> writes = context.command.writes;
  for (TimedWrite& write : writes) {
    for (int n = 0; n < CBUS_PIN_COUNT; ++n) {
      if (write.named[n]) merged.pins[n] = write.settings.pins[n];
    }
    write.settings = merged;
  }
  if (!makeTimedWrites(*context.device.open(), writes, context.host)) {
    return context.device.failed();
  }
  *context.written = merged;
  return Outcome::done();
}

Outcome runSessionSleep(CommandContext& context) {
  Clock& clock = context.host.clock();
  clock.sleepUntil(clock.now() + context.command.sleepMs * MICROSECONDS_PER_MILLISECOND);
  return context.host.stopRequested() ? Outcome::interrupted() : Outcome::done();
}

Outcome runSessionQuit(CommandContext&) {
  return Outcome::done();
}
