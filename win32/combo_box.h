// A combo box, through its 8-bit text messages: entries reach and leave it byte for byte.
#pragma once

#include "win32/control.h"

class CComboBox : public CControl {
 public:
  void ResetContent() { send(CB_RESETCONTENT); }
  int AddString(const char* text) {
    return static_cast<int>(send(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
  }
  // CB_ERR when no entry is selected.
  int GetCurSel() const { return static_cast<int>(send(CB_GETCURSEL)); }
  int GetLBTextLen(int index) const { return static_cast<int>(send(CB_GETLBTEXTLEN, index)); }
  // `text` must have room for GetLBTextLen(index) + 1 bytes.
  int GetLBText(int index, char* text) const {
    return static_cast<int>(send(CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text)));
  }
};
