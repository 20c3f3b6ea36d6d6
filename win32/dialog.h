// A modal dialog built from a dialog template. The dialog procedure's two kinds of answer
// (handled or not, and the message's result) are settled here and nowhere else; a derived
// dialog supplies its event table and binds its controls by id.
//
// A modal run is centred: over its owner, or on the screen when it has none. A dialog given no
// parent is owned by the application's main window, if that is another dialog that is up, and
// the owner is disabled while the run lasts. Single-threaded: the user-interface thread only.
#pragma once

#include <windows.h>

#include <optional>

#include "win32/control.h"
#include "win32/event_table.h"

class CDialog {
 public:
  explicit CDialog(int templateId, CDialog* parent = nullptr);
  virtual ~CDialog() = default;
  CDialog(const CDialog&) = delete;
  CDialog& operator=(const CDialog&) = delete;

  // Runs the dialog until it ends; gives the end result, or -1 if it could not be created.
  INT_PTR DoModal();
  void EndDialog(int result);
  HWND window() const { return m_hwnd; }

  // A modal message box owned by this dialog: the text, the caption, an OK button, no icon.
  void messageBox(const char* text, const char* caption) const;

 protected:
  // Binds each member control to the template's control with the given id, in call order.
  class ControlBinder {
   public:
    explicit ControlBinder(HWND dialog) : m_dialog(dialog) {}
    void operator()(int id, CControl& control) const { control.attach(GetDlgItem(m_dialog, id)); }

   private:
    HWND m_dialog;
  };

  // The base initialisation binds the controls; returning true lets the system place the focus.
  virtual bool OnInitDialog();
  virtual void bindControls(const ControlBinder&) {}
  // The derived dialog's event table; nothing when it has none or no entry matches.
  virtual std::optional<LRESULT> onEvent(const Message&) { return std::nullopt; }

  // Default handlers an event table can name.
  void OnOK() { EndDialog(IDOK); }
  void OnCancel() { EndDialog(IDCANCEL); }
  void OnSysCommand(unsigned) { passToDefault(); }
  void OnPaint() { passToDefault(); }

  // From inside a handler: let the system's dialog handling have the message after all.
  void passToDefault() { m_passToDefault = true; }

 private:
  static INT_PTR CALLBACK dialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR handle(const Message& m);
  std::optional<LRESULT> initialise();
  void OnHelp();
  void centre();
  HWND owner() const;

  int m_templateId;
  CDialog* m_parent;
  HWND m_hwnd = nullptr;
  bool m_passToDefault = false;
};
