#include "cli/session.h"

#include <optional>
#include <string>
#include <vector>

#include "cli/attached_devices.h"
#include "cli/command_line.h"
#include "cli/console_notices.h"
#include "cli/device_lines.h"
#include "cli/exit_status.h"
#include "cli/timed_writes.h"

namespace {

// The lines one command of a session writes, kept for its reply; everything else is the
// session's host.
class CapturedLines : public CliHost {
 public:
  explicit CapturedLines(CliHost& host) : m_host(host) {}
  void out(const std::string& line) override { output.push_back(line); }
  void err(const std::string& line) override { errors.push_back(line); }
  bool readLine(std::string&) override { return false; }
  bool outputFailed() const override { return false; }
  Driver* loadDriver(LibraryNotice&) override { return nullptr; }
  int compareText(const char* a, const char* b) const override { return m_host.compareText(a, b); }
  Clock& clock() override { return m_host.clock(); }
  bool stopRequested() const override { return m_host.stopRequested(); }

  void clear() {
    output.clear();
    errors.clear();
  }

  std::vector<std::string> output, errors;

 private:
  CliHost& m_host;
};

bool ignored(const std::string& line) {
  const std::size_t first = line.find_first_not_of(" \t");
  return first == std::string::npos || line[first] == '#';
}

// An error line as a reply says it: without the prefix, and without the colon that introduces
// the lines a reply has no room for.
std::string reason(const std::vector<std::string>& errors) {
  std::string text = errors.empty() ? "failed" : errors.front();
  if (text.rfind(ERROR_PREFIX, 0) == 0) text.erase(0, std::char_traits<char>::length(ERROR_PREFIX));
  if (!text.empty() && text.back() == ':') text.pop_back();
  return text;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += " " + line;
  return text;
}

struct Reply {
  std::string line;
  int status;
};

class Session {
 public:
  explicit Session(CommandContext& context)
      : m_context(context),
        m_captured(context.host),
        m_notices(m_captured),
        m_access{context.driver, m_notices},
        m_chosen(*context.device) {}

  // Before the ready line, a failure is told as every command tells it.
  bool open() {
    if (openNamedDevice(m_device, m_slot, m_access, name(), m_chosen)) return true;
    for (const std::string& line : m_captured.errors) m_context.host.err(line);
    return false;
  }

  int run() {
    CliHost& host = m_context.host;
    host.out("ready\t" + longListLine(m_chosen));
    int status = EXIT_DONE;
    std::string line;
    while (!host.stopRequested() && !host.outputFailed() && host.readLine(line)) {
      if (ignored(line)) continue;
      bool quit = false;
      const Reply reply = answer(line, quit);
      // Stopped in the middle: the command's call has finished and the device is closed next.
      if (host.stopRequested()) break;
      host.out(reply.line);
      if (status == EXIT_DONE) status = reply.status;
      if (quit || (reply.status != EXIT_DONE && m_context.command.stopOnError)) break;
    }
    return status;
  }

 private:
  const NamedDevice& name() const { return m_context.command.device; }

  // After a failed call: the board may have been pulled out. What was written is forgotten.
  void close() {
    m_device.reset();
    m_written = PinSettings{};
  }

  // The device as the key names it now, listed, chosen and opened again.
  bool reopen() {
    const std::optional<ListedDevice> chosen =
        chooseNamedDevice(name(), m_context.driver, m_captured);
    if (!chosen) return false;
    m_chosen = *chosen;
    return openNamedDevice(m_device, m_slot, m_access, name(), m_chosen);
  }

  Reply answer(const std::string& line, bool& quit) {
    const ParsedCommandLine parsed = parseSessionLine(line);
    if (!parsed.command) return {"error: " + parsed.usageError, EXIT_USAGE};
    const CliCommand& command = *parsed.command;
    const Action& action = *command.action;
    quit = action.run == &runSessionQuit;
    m_captured.clear();
    CommandContext context{command,   m_context.driver, m_captured, m_notices,
                           &m_chosen, nullptr,          &m_written};
    if (action.use == DeviceUse::HELD_OPEN) {
      if (!m_device && !reopen())
        return {"error: " + reason(m_captured.errors), EXIT_DEVICE_FAILED};
      context.open = &*m_device;
    }
    const int status = action.run(context);
    switch (status) {
      case EXIT_DONE:
        return {"ok" + joined(m_captured.output), status};
      case EXIT_TIMED_OUT:
        return {"timeout: " + reason(m_captured.errors) + "; last read" + joined(m_captured.output),
                status};
      default:
        if (action.use == DeviceUse::HELD_OPEN) close();
        return {"error: " + reason(m_captured.errors), status};
    }
  }

  CommandContext& m_context;
  CapturedLines m_captured;
  ConsoleNotices m_notices;
  DeviceAccess m_access;
  ListedDevice m_chosen;
  DeviceHandle m_slot = nullptr;
  std::optional<OpenDevice> m_device;
  PinSettings m_written{};
};

}  // namespace

int runSession(CommandContext& context) {
  Session session(context);
  if (!session.open()) return EXIT_DEVICE_FAILED;
  return session.run();
}

int runSessionSet(CommandContext& context) {
  // Each group changes the pins it names, on top of what was last written.
  PinSettings merged = *context.written;
  std::vector<TimedWrite> writes = context.command.writes;
  for (TimedWrite& write : writes) {
    for (int n = 0; n < CBUS_PIN_COUNT; ++n) {
      if (write.named[n]) merged.pins[n] = write.settings.pins[n];
    }
    write.settings = merged;
  }
  if (!makeTimedWrites(*context.open, writes, context.host)) return EXIT_DEVICE_FAILED;
  *context.written = merged;
  return EXIT_DONE;
}

int runSessionSleep(CommandContext& context) {
  Clock& clock = context.host.clock();
  clock.sleepUntil(clock.now() + context.command.sleepMs * MICROSECONDS_PER_MILLISECOND);
  return context.host.stopRequested() ? EXIT_INTERRUPTED : EXIT_DONE;
}

int runSessionQuit(CommandContext&) {
  return EXIT_DONE;
}
