// Records each notice as "caption: text" instead of showing it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "device/notice_sink.h"

class RecordingNotices : public NoticeSink {
 public:
  void showNotice(const char* text, const char* caption) override {
    m_notices.push_back(std::string(caption) + ": " + text);
    if (m_whileShown) m_whileShown();
  }
  const std::vector<std::string>& notices() const { return m_notices; }
  // Runs while a notice is up, before it returns: what the user could see at that moment.
  void whileShown(std::function<void()> look) { m_whileShown = std::move(look); }

 private:
  std::vector<std::string> m_notices;
  std::function<void()> m_whileShown;
};
