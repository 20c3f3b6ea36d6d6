#include "cli/commands/session.h"

#include <string>
#include <vector>

#include "cli/commands/caller_end.h"
#include "cli/commands/timed_writes.h"
#include "cli/framework/command_line.h"
#include "cli/framework/dispatcher.h"
#include "cli/framework/word_readers.h"
#include "quorrel_version.h"

namespace {

constexpr const char* REOPENED = "the device was reopened; its pins were set again as before";

bool ignored(const std::string& line) {
  const std::size_t first = line.find_first_not_of(" \t");
  return first == std::string::npos || line[first] == '#';
}

// What the session is asked for.
struct SessionOptions {
  explicit SessionOptions(const GivenOptions& given)
      : stopOnError(given.has("--stop-on-error")), release(given.has("--release")), end(given) {}
  bool stopOnError;  // end at the first reply that is not ok
  bool release;      // every pin an input before the close
  CallerEnd end;     // the caller's end ends it
};

class Session {
 public:
  explicit Session(CommandContext& context)
      : m_context(context), m_options(context.command.options) {}

  int run() {
    CommandHost& host = m_context.host;
    Renderer& renderer = m_context.renderer;
    // Its input is its commands: read, never dropped.
    m_options.end.follow(host, false);
    renderer.ready(*m_context.device.chosen());
    int status = EXIT_DONE;
    InputLine line;
    // Every line read counts, so that a caller who counts the lines it sent binds each reply to
    // its command.
    std::uint64_t number = 0;
    while (!host.stopRequested() && !renderer.outputFailed() && host.readLine(line)) {
      ++number;
      if (line.kind == InputLine::Kind::TEXT && ignored(line.text)) continue;
      bool ends = false;
      const Outcome reply = answer(line, ends);
      // Stopped in the middle: the command's call has finished, and it gets no reply. Cut short by
      // the caller's end or by a lease, the session ends with 1 either way: one end, one status.
      if (host.stopRequested()) {
        const CommandHost::Stop why = host.stopReason();
        const bool cutShort =
            why == CommandHost::Stop::LEASE_ENDED || why == CommandHost::Stop::CALLER_GONE;
        if (cutShort && status == EXIT_DONE) status = EXIT_DEVICE_FAILED;
        break;
      }
      renderer.reply(reply, number);
      if (status == EXIT_DONE) status = reply.status;
      if (ends || (reply.status != EXIT_DONE && m_options.stopOnError)) break;
    }
    release();
    if (host.stopReason() == CommandHost::Stop::LEASE_ENDED) {
      renderer.note(m_options.end.leaseEnded("session"));
    }
    return status;
  }

 private:
  Outcome answer(const InputLine& line, bool& ends) {
    switch (line.kind) {
      case InputLine::Kind::TOO_LONG:
        return Outcome::failed(
            EXIT_USAGE, "line too long (more than " + std::to_string(LONGEST_LINE) + " bytes)");
      case InputLine::Kind::HAS_NUL:
        return Outcome::failed(EXIT_USAGE, "the line holds a NUL byte");
      case InputLine::Kind::BIG_ENDIAN_UTF16:
        ends = true;
        return Outcome::failed(EXIT_USAGE,
                               "standard input is UTF-16 big-endian, which a session does not "
                               "read: nothing was driven; save the steps as UTF-8 or as UTF-16 "
                               "little-endian (PowerShell's Unicode)");
      case InputLine::Kind::CUT:
        return Outcome::failed(EXIT_USAGE, "the input ends in the middle of a UTF-16 character");
      case InputLine::Kind::NOT_ANSI:
        return Outcome::failed(EXIT_USAGE,
                               "the line holds a character that the driver cannot be given");
      case InputLine::Kind::TEXT:
        break;
    }
    const ParsedCommandLine parsed = parseSessionLine(line.text, m_context.table);
    if (!parsed.command) return Outcome::failed(EXIT_USAGE, parsed.usageError);
    // A session's command names no device: it acts on the session's.
    CliCommand command = *parsed.command;
    command.device = m_context.command.device;
    ends = command.subcommand->inSession == Subcommand::InSession::ENDS_IT;
    const bool needsTheDevice = command.action->use == DeviceUse::HELD_OPEN;
    std::optional<ListedDevice> reopened;
    if (needsTheDevice && !m_context.device.open() && m_holding) {
      Outcome reopening = reopenAsHeld();
      if (reopening.status != EXIT_DONE) return reopening;
      reopened = *m_context.device.chosen();
    }
    const std::optional<std::int64_t> writtenBefore = m_state.lastWriteMade;
    Outcome outcome = dispatch(command, {m_context.driver, m_context.host, m_context.device,
                                         m_context.renderer, m_context.table, &m_state});
    outcome.reopened = reopened;
    // Any command that wrote (set, toggle) stamps its writes: from then on the pins are held.
    if (outcome.status == EXIT_DONE && m_state.lastWriteMade != writtenBefore) m_holding = true;
    // After a failed call the device is forgotten (HeldDevice::failed): the next command that
    // needs it chooses and opens it again, and sets the pins again as they were last written.
    return outcome;
  }

  // Opens the device again and, before the command that needs it, writes what the pins held.
  Outcome reopenAsHeld() {
    HeldDevice& device = m_context.device;
    Outcome prepared = device.prepare(m_context.command.device, DeviceUse::HELD_OPEN,
                                      Action::Needs::SIX_OPERATIONS);
    if (prepared.status != EXIT_DONE) return prepared;
    if (!device.open()->write(m_state.written)) return device.failed();
    m_context.renderer.note(REOPENED);
    return prepared;
  }

  // --release: whatever ended the session, every pin an input before the close, in one write;
  // nothing when the device is not open (it failed, and may be gone).
  void release() {
    if (m_options.release && m_context.device.open()) {
      m_context.device.open()->write(PinSettings{});
    }
  }

  CommandContext& m_context;
  const SessionOptions m_options;
  SessionState m_state;
  // Whether a write has set the pins since the session began, so that a reopen has them to set.
  bool m_holding = false;
};

}  // namespace

Outcome runSession(CommandContext& context) {
  Session session(context);
  const int status = session.run();
  Outcome ended;
  ended.status = status;
  return ended;
}

Outcome runSessionSet(CommandContext& context) {
  // Each group changes the pins it names, on top of what was last written.
  PinSettings merged = context.session->written;
  std::vector<TimedWrite> writes = operandsOf<std::vector<TimedWrite>>(context.command);
  for (TimedWrite& write : writes) {
    for (int n = 0; n < CBUS_PIN_COUNT; ++n) {
      if (write.named[n]) merged.pins[n] = write.settings.pins[n];
    }
    write.settings = merged;
  }
  if (!makeTimedWrites(*context.device.open(), writes, context.host,
                       &context.session->lastWriteMade)) {
    return context.device.failed();
  }
  context.session->written = merged;
  return Outcome::done(PinsSet{});
}

Outcome runSessionSleep(CommandContext& context) {
  Clock& clock = context.host.clock();
  const std::uint32_t milliseconds = operandsOf<Pause>(context.command).milliseconds;
  clock.sleepUntil(clock.now() + milliseconds * MICROSECONDS_PER_MILLISECOND);
  return context.host.stopRequested() ? Outcome::interrupted() : Outcome::done();
}

Outcome runSessionQuit(CommandContext&) {
  return Outcome::done();
}

Outcome runSessionVersion(CommandContext&) {
  return Outcome::done(VersionText{QUORREL_VERSION});
}

Outcome runSessionHelp(CommandContext& context) {
  CommandNames commands;
  for (const Subcommand& command : context.table.sessionCommands) {
    commands.names.emplace_back(command.name);
  }
  return Outcome::done(commands);
}
