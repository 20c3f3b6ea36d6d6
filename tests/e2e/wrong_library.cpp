/*
 * Sets up a scratch folder holding a copy of a program and, beside it, an FTD2XX.dll picked by
 * kind: written on the spot for the 64-bit and text cases, copied from the simulator folder for
 * the others. The constructor stops at the first step that fails and leaves ready() false, so a
 * test has to ask it before starting program(). The table of cases pairs kinds with the exact
 * notice expected for each.
 */
#include "tests/e2e/wrong_library.h"

#include <windows.h>

#include <cstdint>
#include <fstream>
#include <vector>

#include "tests/e2e/running_quorrel.h"
#include "tests/support/utf8_path_win32.h"

namespace {

// The DOS header, the PE signature and the file header of a 64-bit x64 DLL, then the start of
// its optional header (PE32+).
std::vector<char> x64LibraryHead() {
  std::vector<char> bytes(0x200, 0);
  bytes[0] = 'M';
  bytes[1] = 'Z';
  // The DOS header's field at 0x3C holds the offset of the PE signature, here 0x40; the offsets
  // below are counted from there.
  bytes[0x3C] = 0x40;
  // The machine type follows the signature with its low byte first: 0x64, 0x86 reads as 0x8664,
  // x64.
  const char signature[] = {'P', 'E', 0, 0, 0x64, static_cast<char>(0x86)};
  std::copy(signature, signature + sizeof signature, bytes.begin() + 0x40);
  bytes[0x40 + 20] = static_cast<char>(0xF0);  // size of the optional header
  bytes[0x40 + 22] = 0x22;                     // executable, large addresses
  bytes[0x40 + 23] = 0x20;                     // a DLL
  bytes[0x40 + 24] = 0x0B;                     // PE32+
  bytes[0x40 + 25] = 0x02;
  return bytes;
}

}  // namespace

WrongLibraryFolder::WrongLibraryFolder(const std::string& program, Kind kind)
    : m_folder(temporaryFolder() + "quorrel wrong library " +
               std::to_string(GetCurrentProcessId()) + "-" + std::to_string(GetTickCount())) {
  // The call also fails when the folder exists already, so the files never land among those of
  // another run.
  if (!CreateDirectoryW(widePath(m_folder).c_str(), nullptr)) return;
  // The path must contain a backslash, which is kept as the separator: "C:\kit\quorrel.exe" adds
  // "\quorrel.exe" to the folder.
  m_program = m_folder + program.substr(program.find_last_of('\\'));
  if (!CopyFileW(widePath(program).c_str(), widePath(m_program).c_str(), FALSE)) return;
  const std::string library = m_folder + "\\FTD2XX.dll";
  switch (kind) {
    case Kind::X64_LIBRARY: {
      const std::vector<char> head = x64LibraryHead();
      std::ofstream(streamPath(library), std::ios::binary)
          .write(head.data(), static_cast<long>(head.size()));
      break;
    }
    case Kind::TEXT_FILE:
      std::ofstream(streamPath(library), std::ios::binary) << "This is not a library.\r\n";
      break;
    case Kind::REFUSING_TO_LOAD:
    case Kind::LACKING_AN_OPERATION:
    case Kind::NO_EEPROM_READ: {
      const std::string copied = kind == Kind::REFUSING_TO_LOAD       ? "FTD2XX_refusing.dll"
                                 : kind == Kind::LACKING_AN_OPERATION ? "FTD2XX_lacking.dll"
                                                                      : "FTD2XX_no_eeprom.dll";
      if (!CopyFileW(widePath(ownFolder() + R"(\..\simulator\)" + copied).c_str(),
                     widePath(library).c_str(), FALSE)) {
        return;
      }
      break;
    }
  }
  // The writes through a stream above are not checked one by one; this asks only whether the
  // library is there.
  m_ready = fileExists(library);
}

// RemoveDirectoryW removes only an empty folder, so both files go first. The copied program must
// have ended by then, because Windows does not delete a running executable.
WrongLibraryFolder::~WrongLibraryFolder() {
  for (const std::string& file : {m_folder + "\\FTD2XX.dll", m_program}) deleteFile(file);
  RemoveDirectoryW(widePath(m_folder).c_str());
}

// NO_EEPROM_READ has no entry, since that library is not a wrong one.
std::vector<WrongLibraryCase> wrongLibraryCases() {
  const std::string needs32 =
      " quorrel needs the 32-bit FTD2XX.dll: delete this copy to use the installed driver, or "
      "replace it with the 32-bit one from the driver package (on 64-bit Windows the installed "
      "32-bit copy is in the SysWOW64 folder).";
  return {
      {"a 64-bit library", WrongLibraryFolder::Kind::X64_LIBRARY,
       "The FTD2XX.dll in quorrel's folder is a 64-bit x64 library." + needs32},
      {"a text file", WrongLibraryFolder::Kind::TEXT_FILE,
       "The FTD2XX.dll in quorrel's folder is not a Windows library." + needs32},
      {"a library Windows refuses to load", WrongLibraryFolder::Kind::REFUSING_TO_LOAD,
       "The FTD2XX.dll in quorrel's folder could not be loaded (Windows error 1114). Delete it to "
       "use the installed driver, or replace it with the 32-bit FTD2XX.dll from the driver "
       "package."},
      {"a library lacking an operation", WrongLibraryFolder::Kind::LACKING_AN_OPERATION,
       "The FTD2XX.dll in quorrel's folder is not a complete copy of the driver library. Delete "
       "it to use the installed driver, or replace it with the 32-bit FTD2XX.dll from the "
       "driver package."},
  };
}
