// The application: loads the driver library, then runs the main dialog modally and ends.
#pragma once

#include "win32/win_app.h"

class CPinApp : public CWinApp {
 public:
  bool InitInstance() override;
};
