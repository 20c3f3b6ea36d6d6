/* The least a console program can do to set the pins: load the driver library as quorrel-cli
   does, make the open, set-bit-mode and close calls, and exit. quorrel-cli set is timed against
   it. Usage: plain_set DESCRIPTION MASK */
#include <stdlib.h>
#include <windows.h>

typedef unsigned long(WINAPI* OpenCall)(void*, unsigned long, void**);
typedef unsigned long(WINAPI* SetBitModeCall)(void*, unsigned char, unsigned char);
typedef unsigned long(WINAPI* CloseCall)(void*);

int main(int argc, char** argv) {
  HMODULE library = NULL;
  OpenCall open = NULL;
  SetBitModeCall setBitMode = NULL;
  CloseCall close = NULL;
  void* handle = NULL;
  unsigned long status = 1;
  if (argc != 3) return 2;
  library = LoadLibraryExW(L"FTD2XX.dll", NULL,
                           LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!library) return 3;
  open = (OpenCall)(void*)GetProcAddress(library, MAKEINTRESOURCEA(27));
  setBitMode = (SetBitModeCall)(void*)GetProcAddress(library, MAKEINTRESOURCEA(31));
  close = (CloseCall)(void*)GetProcAddress(library, MAKEINTRESOURCEA(2));
  if (open && setBitMode && close) {
    open(argv[1], 2, &handle);
    status = setBitMode(handle, (unsigned char)strtoul(argv[2], NULL, 0), 0x20);
    close(handle);
  }
  FreeLibrary(library);
  return status == 0 ? 0 : 1;
}
