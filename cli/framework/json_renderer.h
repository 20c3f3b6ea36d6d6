// The console companion's outcomes as JSON, for frameworks and PowerShell: standard output
// carries exactly one JSON value per result, on one line, in UTF-8, with no other text; a session's
// ready line and each of its replies are one object each. Standard error and the exit status are
// the text form's. The values:
//   list               [{"description": "A", "serial": "A1", "location": "0x0213",
//                        "in_use": false, "type": 6}, ...]   ([] when none, status 1)
//   set                {"ok": true}
//   read               {"levels": {"CBUS0": "high", ...}}
//   wait               {"met": true, "levels": {...}, "after_ms": 212, "every_ms": 5}
//                      ("met": false on a timeout, status 4; "since_write_ms" in a session)
//   watch              {"t_ms": 1234, "levels": {...}, "changed": ["CBUS1"]}, one a line
//   check              {"functions": {"CBUS0": "io", ...}, "all_io": true}
//   check --drive-pins {"pins": {"CBUS0": "ok", ...}, "all_follow": true}
//   --version          {"version": "1.0"}
//   any other failure  {"error": {"status": 1, "message": "...", "candidates": [...]}}
//   a session          {"ready": {device}}, then {"ok": true[, "levels"|"version"|"commands"]},
//                      {"ok": false, "status": 2, "error": "..."} or
//                      {"ok": false, "status": 4, "timeout": true, "levels": {...}}; a reply
//                      whose command first opened the device again has "reopened": true and
//                      the board's "type" (as the ready line's), "serial" and "location"; every
//                      reply ends with "line": N, the number of the input line it answers
//                      (every line read counts, blank lines and comments too; 1 for the first)
// The driver's text, and the caller's words a message quotes, go through the host's conversion
// to UTF-8 and are escaped as JSON says.
#pragma once

#include <string>

#include "cli/framework/cli_host.h"
#include "cli/framework/renderer.h"
#include "cli/framework/text_renderer.h"

class JsonRenderer : public Renderer {
 public:
  explicit JsonRenderer(CliHost& host) : m_host(host), m_text(host) {}

  void show(const Outcome& outcome) override;
  void ready(const ListedDevice& device) override;
  void reply(const Outcome& outcome, std::uint64_t inputLine) override;
  void note(const std::string& line) override { m_text.note(line); }
  bool outputFailed() const override { return m_host.outputFailed(); }

 private:
  CliHost& m_host;
  TextRenderer m_text;  // standard error
};
