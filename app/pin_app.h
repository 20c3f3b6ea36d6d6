// The application: loads the driver library, then runs the main dialog modally and ends.
#pragma once

#include "win32/win_app.h"

constexpr const char* DRIVER_MISSING_NOTICE =
    "The driver library FTD2XX.dll could not be loaded. Install the device driver and start "
    "quorrel again.";

class CPinApp : public CWinApp {
 public:
  bool InitInstance() override;
};
