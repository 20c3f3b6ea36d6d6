/*
 * Checks the verdict on a file's head and the exact words of every notice, each with one table of
 * cases run in a loop. Heads are built in memory, so no real library is needed. The damaged ones
 * start from a good 32-bit DLL head and change its length or its PE offset alone, so a wrong
 * verdict points at one check.
 */
#include "device/library_fault.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The head of a PE file: the DOS header pointing at `peOffset`, then the signature and the file
// header with the machine and characteristics given.
Bytes peHead(std::uint16_t machine, std::uint16_t characteristics, std::uint32_t peOffset = 0x80) {
  // At the default offset this makes 128 + 24 + 224 = 376 bytes, zero wherever nothing is written
  // below. An offset of 0x40 or more keeps the signature and header clear of the DOS fields.
  Bytes bytes(peOffset + 24 + 224, 0);
  bytes[0] = 'M';
  bytes[1] = 'Z';
  // Lowest byte first, as the format stores it: 0x80 becomes 80 00 00 00.
  for (int i = 0; i < 4; ++i) bytes[0x3C + i] = static_cast<std::uint8_t>(peOffset >> (8 * i));
  std::memcpy(&bytes[peOffset], "PE\0\0", 4);
  bytes[peOffset + 4] = static_cast<std::uint8_t>(machine);
  bytes[peOffset + 5] = static_cast<std::uint8_t>(machine >> 8);
  bytes[peOffset + 22] = static_cast<std::uint8_t>(characteristics);
  bytes[peOffset + 23] = static_cast<std::uint8_t>(characteristics >> 8);
  return bytes;
}

// Shortens the copy but leaves its PE offset alone, so the header can claim more than is there.
Bytes cut(Bytes bytes, std::size_t size) {
  bytes.resize(size);
  return bytes;
}

// Moves only the pointer: the signature and header stay where peHead() put them.
Bytes withPeOffset(Bytes bytes, std::uint32_t offset) {
  for (int i = 0; i < 4; ++i) bytes[0x3C + i] = static_cast<std::uint8_t>(offset >> (8 * i));
  return bytes;
}

constexpr std::uint16_t DLL = 0x2102;  // DLL, 32-bit machine, executable
// DLL without its 0x2000 bit, so that bit alone separates the x86 program from the x86 library.
constexpr std::uint16_t EXE = 0x0102;

TEST(LibraryFault, TellsA32BitDllFromEveryOtherFile) {
  const std::string text = "LIBRARY FTD2XX.dll\r\nEXPORTS\r\n  open_device @27\r\n";
  // The sizes sit on the edges of the checks. 0x3E bytes hold only two of the offset field's four;
  // 0x80 + 23 is one byte short of the header, and 0x80 + 24 just holds it. 0xFFFFFFF0 + 24 wraps
  // to 8 in 32 bits, which a check of the sum would take for an offset inside the file. An offset
  // of 0x40 lies inside the file but points at zeros.
  const struct {
    const char* name;
    Bytes head;
    LibraryFault fault;
  } cases[] = {
      {"a 32-bit x86 DLL", peHead(0x014C, DLL), LibraryFault::NONE},
      {"a 64-bit x64 DLL", peHead(0x8664, 0x2022), LibraryFault::X64},
      {"a 64-bit ARM DLL", peHead(0xAA64, 0x2022), LibraryFault::ARM64},
      {"a 32-bit ARM DLL", peHead(0x01C4, DLL), LibraryFault::OTHER_MACHINE},
      {"a 32-bit x86 program", peHead(0x014C, EXE), LibraryFault::NOT_A_LIBRARY},
      {"a text file", Bytes(text.begin(), text.end()), LibraryFault::NOT_A_LIBRARY},
      {"an empty file", {}, LibraryFault::NOT_A_LIBRARY},
      {"only \"MZ\"", {'M', 'Z'}, LibraryFault::NOT_A_LIBRARY},
      {"the DOS header without its PE offset", cut(peHead(0x014C, DLL), 0x3E),
       LibraryFault::NOT_A_LIBRARY},
      {"shorter than its header claims", cut(peHead(0x014C, DLL), 0x80 + 23),
       LibraryFault::NOT_A_LIBRARY},
      {"the header ends exactly at the end", cut(peHead(0x014C, DLL), 0x80 + 24),
       LibraryFault::NONE},
      {"a PE offset past the end", withPeOffset(peHead(0x014C, DLL), 0x10000),
       LibraryFault::NOT_A_LIBRARY},
      {"a PE offset that wraps", withPeOffset(peHead(0x014C, DLL), 0xFFFFFFF0u),
       LibraryFault::NOT_A_LIBRARY},
      {"no PE signature where the offset points", withPeOffset(peHead(0x014C, DLL), 0x40),
       LibraryFault::NOT_A_LIBRARY},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A copy of exactly the bytes given, so that the sanitizer sees any read past them.
    const std::unique_ptr<std::uint8_t[]> exact(
        new std::uint8_t[c.head.empty() ? 1 : c.head.size()]);
    // The data() of an empty vector may be null, which memcpy must not be given even for no bytes.
    if (!c.head.empty()) std::memcpy(exact.get(), c.head.data(), c.head.size());
    EXPECT_EQ(faultOfLibraryFile(exact.get(), c.head.size()), c.fault);
  }
}

TEST(LibraryFault, SaysWhichFileIsWrongAndWhatTheRightOneIs) {
  // Written out again here instead of shared with the code, so that a change to the wording there
  // fails this test.
  const std::string needs32 =
      " quorrel needs the 32-bit FTD2XX.dll: delete this copy to use the installed driver, or "
      "replace it with the 32-bit one from the driver package (on 64-bit Windows the installed "
      "32-bit copy is in the SysWOW64 folder).";
  const struct {
    LibraryFault fault;
    std::string text;
  } cases[] = {
      {LibraryFault::NONE, ""},
      {LibraryFault::MISSING,
       "The driver library FTD2XX.dll could not be loaded. Install the device driver and start "
       "quorrel again."},
      {LibraryFault::X64, "The FTD2XX.dll in quorrel's folder is a 64-bit x64 library." + needs32},
      {LibraryFault::ARM64,
       "The FTD2XX.dll in quorrel's folder is a 64-bit ARM library." + needs32},
      {LibraryFault::OTHER_MACHINE,
       "The FTD2XX.dll in quorrel's folder is a library for an unknown machine type." + needs32},
      {LibraryFault::NOT_A_LIBRARY,
       "The FTD2XX.dll in quorrel's folder is not a Windows library." + needs32},
      {LibraryFault::UNLOADABLE_BESIDE,
       "The FTD2XX.dll in quorrel's folder could not be loaded (Windows error 1114). Delete it "
       "to use the installed driver, or replace it with the 32-bit FTD2XX.dll from the driver "
       "package."},
      {LibraryFault::INCOMPLETE_BESIDE,
       "The FTD2XX.dll in quorrel's folder is not a complete copy of the driver library. Delete "
       "it to use the installed driver, or replace it with the 32-bit FTD2XX.dll from the "
       "driver package."},
      {LibraryFault::INCOMPLETE_IN_SYSTEM,
       "The FTD2XX.dll in the Windows system folder is not a complete copy of the driver "
       "library. Install the device driver again and start quorrel again."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Every fault gets the error 1114, which also shows that only UNLOADABLE_BESIDE puts it in the
    // text. Comparing whole texts would catch a notice cut short by its buffer too.
    EXPECT_EQ(libraryNotice(c.fault, 1114).text, c.text);
  }
}

}  // namespace
