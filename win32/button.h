// A push button, check box or radio button.
#pragma once

#include "win32/control.h"

class CButton : public CControl {
 public:
  int GetCheck() const { return static_cast<int>(send(BM_GETCHECK)); }
  void SetCheck(int state) { send(BM_SETCHECK, static_cast<WPARAM>(state)); }
  // Only exactly checked counts; an indeterminate state does not.
  bool isChecked() const { return GetCheck() == BST_CHECKED; }
  void setChecked(bool checked) { SetCheck(checked ? BST_CHECKED : BST_UNCHECKED); }
};
