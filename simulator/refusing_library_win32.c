/* A sound 32-bit DLL that refuses to be loaded: its entry point fails the process attach, so
   Windows answers the load with an error. Tests put it beside a program as FTD2XX.dll to see
   that a library Windows will not load is told as such, not as a missing driver. */
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  (void)instance;
  (void)reserved;
  return reason != DLL_PROCESS_ATTACH;
}
