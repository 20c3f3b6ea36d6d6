// The console companion's outcomes as lines of text: a result on standard output in the form a
// script reads (one device, or the four pins, a line), a failure on standard error after the one
// prefix every error line has, and a session's replies as one line each that starts with its
// verdict: "ok", "error: " or "timeout: ". No line holds a character a terminal would take for a
// control.
#pragma once

#include <string>

#include "cli/framework/cli_host.h"
#include "cli/framework/renderer.h"

constexpr const char* ERROR_PREFIX = "quorrel-cli: ";

class TextRenderer : public Renderer {
 public:
  explicit TextRenderer(CliHost& host) : m_host(host) {}

  void show(const Outcome& outcome) override;
  void ready(const ListedDevice& device) override;
  void reply(const Outcome& outcome, std::uint64_t inputLine) override;
  void note(const std::string& line) override { err(ERROR_PREFIX + line); }
  bool outputFailed() const override { return m_host.outputFailed(); }

  // Only a failure's words, on standard error, as show() writes them.
  void tell(const Outcome& outcome);

 private:
  // Every line goes out through these: a character of the driver's text or the user's that poses
  // as a control (C1, the bidirectional ones; C0 and DEL are '?' already) shown as '?'.
  void out(const std::string& line);
  void err(const std::string& line);

  CliHost& m_host;
};
