// The console and the library as a test sees them: the lines written, whether the driver was
// asked for, a standard output that can be made to fail, standard input's lines (read as the
// program reads them, through InputLines), and a stop that can be asked for in the middle of a
// command: `stopped` as Ctrl+C, `callerGone` as the end of input after stopAtEndOfInput().
#pragma once

#include <cctype>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/framework/cli_host.h"
#include "tests/support/code_page_1252.h"
#include "tests/support/latin1_code_page.h"

class RecordingHost : public CliHost {
 public:
  RecordingHost(Driver* driver, Clock* clock) : m_driver(driver), m_clock(clock) {}
  void out(const std::string& line) override {
    if (failOutput) {
      m_outputFailed = true;
      return;
    }
    output.push_back(line);
  }
  void err(const std::string& line) override { errors.push_back(line); }
  // Each line read is noted in `output` too, as "< line", so that a test sees what a reply
  // came before.
  bool readLine(InputLine& line) override {
    if (stopRequested()) return false;
    if (input.empty()) {
      // A caller gone silent never ends the input: only a lease ends the wait for its next line.
      if (silentAtEnd && leaseMs) leaseEnded = true;
      if (stopsAtEndOfInput && !silentAtEnd) callerGone = true;
      return false;
    }
    const std::string raw = input.front() + "\n";
    input.erase(input.begin());
    if (echoInput) output.push_back("< " + raw.substr(0, raw.size() - 1));
    m_lines.add(raw.data(), raw.size());
    return m_lines.next(line);
  }
  void stopAtEndOfInput() override { stopsAtEndOfInput = true; }
  void leaseInput(std::uint32_t milliseconds) override { leaseMs = milliseconds; }
  // The lines are dropped: a test ends the input, or the lease, with callerGone or leaseEnded.
  void dropInput() override { dropsInput = true; }
  bool outputFailed() const override { return m_outputFailed; }
  // Code page 1252 stands in for the ANSI code page, or UTF-8 where a test sets `utf8CodePage`.
  TextCharacters characters(const std::string& text) const override {
    if (utf8CodePage) return charactersOfUtf8(text);
    TextCharacters characters;
    for (char c : text) characters.push_back({1, cp1252Character(static_cast<unsigned char>(c))});
    return characters;
  }
  Driver* loadDriver(LibraryNotice& notice) override {
    ++loads;
    notice = libraryNotice(libraryFault);
    return m_driver;
  }
  // Case-insensitive byte order, standing in for the system's.
  int compareText(const char* a, const char* b) const override {
    for (;; ++a, ++b) {
      const int x = std::tolower(static_cast<unsigned char>(*a));
      const int y = std::tolower(static_cast<unsigned char>(*b));
      if (x != y || !x) return x - y;
    }
  }
  Clock& clock() override { return *m_clock; }
  Stop stopReason() const override {
    return stopped      ? Stop::INTERRUPTED
           : callerGone ? Stop::CALLER_GONE
           : leaseEnded ? Stop::LEASE_ENDED
                        : Stop::NONE;
  }

  std::vector<std::string> input, output, errors;
  bool echoInput = false;
  bool dropsInput = false;
  int loads = 0;
  LibraryFault libraryFault = LibraryFault::MISSING;
  bool failOutput = false;
  bool stopped = false;
  bool callerGone = false;
  bool stopsAtEndOfInput = false;
  // The lease the session asked for, and whether it has run out (a test sets it).
  std::optional<std::uint32_t> leaseMs;
  bool leaseEnded = false;
  // When its lines run out, the caller goes silent (a link that died) instead of ending them.
  bool silentAtEnd = false;
  // The ANSI code page is UTF-8, as Windows can be set to have it.
  bool utf8CodePage = false;

 private:
  Driver* m_driver;
  Clock* m_clock;
  InputLines m_lines{&latin1};
  bool m_outputFailed = false;
};
