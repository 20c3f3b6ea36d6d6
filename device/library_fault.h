// What can be wrong with the driver library, and what the user is told of each. A file named
// FTD2XX.dll in the program's own folder is judged from its first bytes before it is loaded:
// only a 32-bit x86 DLL is loaded, since any other would fail to load, or fail later, with a
// notice that sends the user to install a driver they may well have. Portable: the Windows
// binding only reads the file.
#pragma once

#include <cstddef>
#include <cstdint>

enum class LibraryFault {
  NONE,
  MISSING,               // neither beside the program nor in the system folder
  NOT_A_LIBRARY,         // beside the program, with no PE header of a DLL
  X64,                   // beside the program, a DLL for 64-bit x64
  ARM64,                 // beside the program, a DLL for 64-bit ARM
  OTHER_MACHINE,         // beside the program, a DLL for another machine
  UNLOADABLE_BESIDE,     // beside the program, a 32-bit DLL that Windows would not load
  INCOMPLETE_BESIDE,     // loaded from beside the program, but lacks an operation
  INCOMPLETE_IN_SYSTEM,  // loaded from the system folder, but lacks an operation
};

// How many bytes from the start of a file the verdict needs at most.
constexpr std::size_t LIBRARY_HEAD_SIZE = 4096;

// NONE for a 32-bit x86 DLL; never reads outside bytes[0..size).
LibraryFault faultOfLibraryFile(const std::uint8_t* bytes, std::size_t size);

struct LibraryNotice {
  char text[512];
};

// The words of the notice for a fault; empty for NONE. `systemError` is the error Windows gave
// for a library it would not load.
LibraryNotice libraryNotice(LibraryFault fault, unsigned long systemError = 0);
