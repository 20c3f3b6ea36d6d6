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
  // Latin-1 stands in for the ANSI code page (1252 agrees on every byte the tests use).
  std::string inUtf8(const std::string& text) const override {
    std::string utf8;
    for (char c : text) {
      const unsigned code = static_cast<unsigned char>(c);
      if (code < 0x80) {
        utf8 += static_cast<char>(code);
      } else if (code < 0x800) {
        utf8 += static_cast<char>(0xC0 | code >> 6);
        utf8 += static_cast<char>(0x80 | (code & 0x3F));
      } else {
        utf8 += static_cast<char>(0xE0 | code >> 12);
        utf8 += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        utf8 += static_cast<char>(0x80 | (code & 0x3F));
      }
    }
    return utf8;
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

 private:
  // Latin-1 stands in for the ANSI code page; it has no form of anything past U+00FF.
  static bool latin1(const std::u16string& text, std::string& bytes) {
    bytes.clear();
    for (char16_t unit : text) {
      if (unit >= 0x100) return false;
      bytes += static_cast<char>(unit);
    }
    return true;
  }

  Driver* m_driver;
  Clock* m_clock;
  InputLines m_lines{&latin1};
  bool m_outputFailed = false;
};
