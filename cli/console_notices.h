// The device logic's notices as lines on standard error. A console has no one to wait for, so a
// notice returns at once; what it remembers is that one was given, which is how a command
// learns that its driver calls failed.
#pragma once

#include "cli/cli_host.h"
#include "device/notice_sink.h"

class ConsoleNotices : public NoticeSink {
 public:
  explicit ConsoleNotices(CliHost& host) : m_host(host) {}
  void showNotice(const char* text, const char*) override {
    m_host.err(text);
    m_given = true;
  }
  bool given() const { return m_given; }

 private:
  CliHost& m_host;
  bool m_given = false;
};
