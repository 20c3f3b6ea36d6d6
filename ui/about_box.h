// The About box, opened from an item at the end of the main dialog's system menu.
#pragma once

#include "win32/dialog.h"

class CAboutBox : public CDialog {
 public:
  CAboutBox();
};

// Appends a separator and the About item to the dialog's system menu, unless the dialog has no
// system menu or the item's text is missing.
void addAboutMenuItem(const CDialog& dialog);

// Opens the About box for the About command (any low four bits) and says whether it did.
bool handleAboutCommand(unsigned command);
