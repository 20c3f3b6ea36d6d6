// The device logic's notices as lines on standard error, in the words the dialog shows, after
// the prefix every error line of the console companion has. A console has no one to wait for,
// so a notice returns at once.
#pragma once

#include <string>

#include "cli/cli_host.h"
#include "device/notice_sink.h"

constexpr const char* ERROR_PREFIX = "quorrel-cli: ";

class ConsoleNotices : public NoticeSink {
 public:
  explicit ConsoleNotices(CliHost& host) : m_host(host) {}
  void showNotice(const char* text, const char*) override {
    m_host.err(ERROR_PREFIX + std::string(text));
  }

 private:
  CliHost& m_host;
};
