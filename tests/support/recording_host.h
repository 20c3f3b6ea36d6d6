// The console and the library as a test sees them: the lines written, whether the driver was
// asked for, a standard output that can be made to fail, and a stop that can be asked for after
// a given number of driver calls (as Ctrl+C would come in the middle of a command).
#pragma once

#include <cctype>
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
  bool readLine(std::string& line) override {
    if (stopped || input.empty()) return false;
    line = input.front();
    input.erase(input.begin());
    if (echoInput) output.push_back("< " + line);
    return true;
  }
  bool outputFailed() const override { return m_outputFailed; }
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
  bool stopRequested() const override { return stopped; }

  std::vector<std::string> input, output, errors;
  bool echoInput = false;
  int loads = 0;
  LibraryFault libraryFault = LibraryFault::MISSING;
  bool failOutput = false;
  bool stopped = false;

 private:
  Driver* m_driver;
  Clock* m_clock;
  bool m_outputFailed = false;
};
