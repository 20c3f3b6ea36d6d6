// A child control of a dialog, bound by id during the dialog's initialisation. It does not own
// its window: the dialog destroys its controls.
#pragma once

#include <windows.h>

class CControl {
 public:
  void attach(HWND window) { m_hwnd = window; }
  HWND window() const { return m_hwnd; }

 protected:
  LRESULT send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return SendMessageA(m_hwnd, message, wParam, lParam);
  }

 private:
  HWND m_hwnd = nullptr;
};
