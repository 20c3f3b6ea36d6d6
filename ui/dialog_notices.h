// Device notices as message boxes owned by a dialog.
#pragma once

#include "device/notice_sink.h"
#include "win32/dialog.h"

class DialogNotices : public NoticeSink {
 public:
  explicit DialogNotices(const CDialog& owner) : m_owner(owner) {}
  void showNotice(const char* text, const char* caption) override {
    m_owner.messageBox(text, caption);
  }

 private:
  const CDialog& m_owner;
};
