#include "device/library_driver_win32.h"

#include <windows.h>

#include <cstdint>
#include <cwchar>

static_assert(sizeof(DeviceInfoRecord) == 100, "the library hands out 100-byte records");

namespace {

// Returned for every call when the library could not be bound.
constexpr DriverStatus NOT_LOADED = 0xFFFFFFFFu;

enum Ordinal : WORD {
  BUILD_LIST = 70,
  COPY_LIST = 71,
  OPEN = 27,
  SET_BIT_MODE = 31,
  GET_BIT_MODE = 32,
  CLOSE = 2,
  READ_EEPROM_WORD = 35,  // optional
};

// A path as long as the program's own folder can be; a longer folder is not looked into here,
// and the library is loaded as it always was.
constexpr DWORD PATH_SIZE = 4 * MAX_PATH;

struct Path {
  wchar_t text[PATH_SIZE] = {};
  DWORD folderLength = 0;  // up to and with the last backslash
};

// The module's file name and where its folder ends; false when it does not fit.
bool pathOf(HMODULE module, Path& path) {
  const DWORD length = GetModuleFileNameW(module, path.text, PATH_SIZE);
  if (length == 0 || length >= PATH_SIZE) return false;
  const wchar_t* slash = wcsrchr(path.text, L'\\');
  if (!slash) return false;
  path.folderLength = static_cast<DWORD>(slash - path.text) + 1;
  return true;
}

struct BesideTheProgram {
  bool present = false;
  LibraryFault fault = LibraryFault::NONE;
};

// Whether a file of that name is in the program's folder and what it is; none is there when it
// cannot be told (the library is then loaded as it always was).
BesideTheProgram fileBesideTheProgram(const wchar_t* libraryName) {
  Path path;
  if (!pathOf(nullptr, path)) return {};
  const std::size_t nameLength = wcslen(libraryName);
  if (path.folderLength + nameLength >= PATH_SIZE) return {};
  wmemcpy(path.text + path.folderLength, libraryName, nameLength + 1);
  HANDLE file = CreateFileW(path.text, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  static std::uint8_t head[LIBRARY_HEAD_SIZE];
  DWORD size = 0;
  const bool read = ReadFile(file, head, sizeof head, &size, nullptr);
  CloseHandle(file);
  return {true, read ? faultOfLibraryFile(head, size) : LibraryFault::NOT_A_LIBRARY};
}

// Whether the library was loaded from the program's own folder.
bool besideTheProgram(HMODULE library) {
  Path program;
  Path loaded;
  return pathOf(nullptr, program) && pathOf(library, loaded) &&
         CompareStringOrdinal(program.text, static_cast<int>(program.folderLength), loaded.text,
                              static_cast<int>(loaded.folderLength), TRUE) == CSTR_EQUAL;
}

template <class Function>
bool bind(HMODULE library, Ordinal ordinal, Function& function) {
  FARPROC found = GetProcAddress(library, MAKEINTRESOURCEA(ordinal));
  function = reinterpret_cast<Function>(reinterpret_cast<void*>(found));
  return found != nullptr;
}

}  // namespace

LibraryDriver::LibraryDriver(const wchar_t* libraryName) {
  const BesideTheProgram beside = fileBesideTheProgram(libraryName);
  m_fault = beside.fault;
  if (m_fault != LibraryFault::NONE) return;
  HMODULE library = LoadLibraryExW(
      libraryName, nullptr, LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!library) {
    // A sound 32-bit library beside the program that Windows refuses is not a missing driver.
    m_systemError = GetLastError();
    m_fault = beside.present ? LibraryFault::UNLOADABLE_BESIDE : LibraryFault::MISSING;
    return;
  }
  m_library = library;
  const bool all[] = {
      bind(library, BUILD_LIST, m_buildList),
      bind(library, COPY_LIST, m_copyList),
      bind(library, OPEN, m_open),
      bind(library, SET_BIT_MODE, m_setBitMode),
      bind(library, GET_BIT_MODE, m_getBitMode),
      bind(library, CLOSE, m_close),
  };
  m_loaded = true;
  for (bool found : all) m_loaded = m_loaded && found;
  // Optional: without it the library is still complete; canReadEeprom() then says no.
  static_cast<void>(bind(library, READ_EEPROM_WORD, m_readEepromWord));
  m_fault = m_loaded                    ? LibraryFault::NONE
            : besideTheProgram(library) ? LibraryFault::INCOMPLETE_BESIDE
                                        : LibraryFault::INCOMPLETE_IN_SYSTEM;
}

LibraryDriver::~LibraryDriver() {
  if (m_library) FreeLibrary(static_cast<HMODULE>(m_library));
}

DriverStatus LibraryDriver::buildList(std::uint32_t* count) {
  return m_loaded ? m_buildList(count) : NOT_LOADED;
}

DriverStatus LibraryDriver::copyList(DeviceInfoRecord* records, std::uint32_t* count) {
  return m_loaded ? m_copyList(records, count) : NOT_LOADED;
}

DriverStatus LibraryDriver::open(const DeviceKey& key, DeviceHandle* handle) {
  if (!m_loaded) return NOT_LOADED;
  if (key.flags == OPEN_BY_LOCATION) {
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the library takes the location id in the pointer
    return m_open(reinterpret_cast<void*>(static_cast<std::uintptr_t>(key.location)), key.flags,
                  handle);
  }
  // The library takes the text as an untyped pointer and only reads it.
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-const-cast): the library's open takes a plain pointer
  return m_open(const_cast<char*>(key.text), key.flags, handle);
}

DriverStatus LibraryDriver::setBitMode(DeviceHandle handle, std::uint8_t mask, std::uint8_t mode) {
  return m_loaded ? m_setBitMode(handle, mask, mode) : NOT_LOADED;
}

DriverStatus LibraryDriver::getBitMode(DeviceHandle handle, std::uint8_t* state) {
  return m_loaded ? m_getBitMode(handle, state) : NOT_LOADED;
}

DriverStatus LibraryDriver::close(DeviceHandle handle) {
  return m_loaded ? m_close(handle) : NOT_LOADED;
}

DriverStatus LibraryDriver::readEepromWord(DeviceHandle handle, std::uint32_t offset,
                                           std::uint16_t* word) {
  return canReadEeprom() ? m_readEepromWord(handle, offset, word) : EEPROM_READ_MISSING;
}
