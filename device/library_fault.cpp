/*
 * Judges the head of a library file by its PE headers, and turns a fault into the text shown to
 * the user. The judging half checks bounds before it reads a field and gives only the faults that
 * a file's bytes can show; the others have to come from the caller. The notice half finds the
 * fault's row in one table, which holds the first words and names the ending to add. The halves
 * share nothing but the fault value and keep no state between calls.
 */
#include "device/library_fault.h"

#include <cstdio>
#include <cstring>

#include "device/driver_missing_notice.h"

namespace {

constexpr std::uint16_t MACHINE_X86 = 0x014C;
constexpr std::uint16_t MACHINE_X64 = 0x8664;
constexpr std::uint16_t MACHINE_ARM64 = 0xAA64;
constexpr std::uint16_t IMAGE_FILE_DLL = 0x2000;

constexpr std::size_t PE_OFFSET_FIELD = 0x3C;
// "PE\0\0", then the file header up to and with its characteristics.
constexpr std::size_t PE_HEADER_SIZE = 24;

// Works from the last byte down, so the host's byte order and the field's alignment do not matter:
// 4C 01 gives 0x01 first, then 0x0100 | 0x4C = 0x014C. A count above 4 would shift the top bytes
// out.
std::uint32_t littleEndian(const std::uint8_t* bytes, std::size_t count) {
  std::uint32_t value = 0;
  for (std::size_t i = count; i-- > 0;) value = value << 8 | bytes[i];
  return value;
}

constexpr const char* NEEDS_32_BIT =
    " quorrel needs the 32-bit FTD2XX.dll: delete this copy to use the installed driver, or "
    "replace it with the 32-bit one from the driver package (on 64-bit Windows the installed "
    "32-bit copy is in the SysWOW64 folder).";

constexpr const char* REPLACE_IT =
    " Delete it to use the installed driver, or replace it with the 32-bit FTD2XX.dll from the "
    "driver package.";

// What each fault is, in the notice's first words, then what follows them: a wrong file beside
// the program is told what the right one is; a file that would not load is given Windows' error.
struct FaultWords {
  enum class Then { NOTHING, NEEDS_32_BIT, REPLACE_IT, SYSTEM_ERROR_THEN_REPLACE_IT };
  const char* text;
  LibraryFault fault;
  Then then;
};
using Then = FaultWords::Then;

// NONE has no row, which is what leaves its notice empty; a new fault without a row would be just
// as silent.
const FaultWords FAULT_WORDS[] = {
    {DRIVER_MISSING_NOTICE, LibraryFault::MISSING, Then::NOTHING},
    {"The FTD2XX.dll in quorrel's folder is not a Windows library.", LibraryFault::NOT_A_LIBRARY,
     Then::NEEDS_32_BIT},
    {"The FTD2XX.dll in quorrel's folder is a 64-bit x64 library.", LibraryFault::X64,
     Then::NEEDS_32_BIT},
    {"The FTD2XX.dll in quorrel's folder is a 64-bit ARM library.", LibraryFault::ARM64,
     Then::NEEDS_32_BIT},
    {"The FTD2XX.dll in quorrel's folder is a library for an unknown machine type.",
     LibraryFault::OTHER_MACHINE, Then::NEEDS_32_BIT},
    {"The FTD2XX.dll in quorrel's folder could not be loaded", LibraryFault::UNLOADABLE_BESIDE,
     Then::SYSTEM_ERROR_THEN_REPLACE_IT},
    {"The FTD2XX.dll in quorrel's folder is not a complete copy of the driver library.",
     LibraryFault::INCOMPLETE_BESIDE, Then::REPLACE_IT},
    {"The FTD2XX.dll in the Windows system folder is not a complete copy of the driver library. "
     "Install the device driver again and start quorrel again.",
     LibraryFault::INCOMPLETE_IN_SYSTEM, Then::NOTHING},
};

void append(LibraryNotice& notice, const char* text) {
  const std::size_t used = std::strlen(notice.text);
  // strncat adds its terminator beyond the count it is given, hence the 1 taken off. Words that do
  // not fit are cut, not written past the end.
  std::strncat(notice.text, text, sizeof notice.text - used - 1);
}

}  // namespace

LibraryFault faultOfLibraryFile(const std::uint8_t* bytes, std::size_t size) {
  // The size is tested first, so an empty file's bytes are never touched; the offset field ends at
  // 0x3C + 4 = 64 bytes.
  if (size < PE_OFFSET_FIELD + 4 || bytes[0] != 'M' || bytes[1] != 'Z') {
    return LibraryFault::NOT_A_LIBRARY;
  }
  const std::uint32_t pe = littleEndian(bytes + PE_OFFSET_FIELD, 4);
  // Subtracting only after pe <= size is known keeps the check from wrapping, as pe + 24 could in
  // 32 bits. With pe at 0x80 the file must have at least 152 bytes.
  if (pe > size || size - pe < PE_HEADER_SIZE || std::memcmp(bytes + pe, "PE\0\0", 4) != 0) {
    return LibraryFault::NOT_A_LIBRARY;
  }
  const std::uint32_t machine = littleEndian(bytes + pe + 4, 2);
  const std::uint32_t characteristics = littleEndian(bytes + pe + 22, 2);
  switch (machine) {
    case MACHINE_X86:
      // A program has the same machine type as a DLL, so the flag decides here; for the other
      // machines the type alone rules the file out.
      return characteristics & IMAGE_FILE_DLL ? LibraryFault::NONE : LibraryFault::NOT_A_LIBRARY;
    case MACHINE_X64:
      return LibraryFault::X64;
    case MACHINE_ARM64:
      return LibraryFault::ARM64;
  }
  return LibraryFault::OTHER_MACHINE;
}

LibraryNotice libraryNotice(LibraryFault fault, unsigned long systemError) {
  // Zeroed, because append() looks for the end of the text already there.
  LibraryNotice notice{};
  for (const FaultWords& words : FAULT_WORDS) {
    if (words.fault != fault) continue;
    append(notice, words.text);
    switch (words.then) {
      case Then::NOTHING:
        break;
      case Then::NEEDS_32_BIT:
        append(notice, NEEDS_32_BIT);
        break;
      case Then::SYSTEM_ERROR_THEN_REPLACE_IT: {
        // Room for the longest number: 16 characters before it, 20 digits of a 64-bit value, 2
        // after it and the terminator make 39.
        char error[40];
        static_cast<void>(std::snprintf(error, sizeof error, " (Windows error %lu).", systemError));
        append(notice, error);
        append(notice, REPLACE_IT);
        break;
      }
      case Then::REPLACE_IT:
        append(notice, REPLACE_IT);
        break;
    }
  }
  return notice;
}
