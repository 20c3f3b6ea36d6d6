#include "ui/about_box.h"

#include "res/resource.h"

CAboutBox::CAboutBox() : CDialog(IDD_ABOUT_BOX) {}

void addAboutMenuItem(const CDialog& dialog) {
  HMENU menu = GetSystemMenu(dialog.window(), FALSE);
  if (!menu) return;
  char text[128];
  if (LoadStringA(GetModuleHandleA(nullptr), IDS_ABOUT_ITEM, text, sizeof text) <= 0) return;
  AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(menu, MF_STRING, IDM_ABOUT_ITEM, text);
}

bool handleAboutCommand(unsigned command) {
  // The system keeps the low four bits of a system command for itself.
  if ((command & 0xFFF0) != IDM_ABOUT_ITEM) return false;
  CAboutBox about;
  about.DoModal();
  return true;
}
