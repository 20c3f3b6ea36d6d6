#include "device/library_driver_win32.h"

#include <windows.h>

#include <cstdint>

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
};

template <class Function>
bool bind(HMODULE library, Ordinal ordinal, Function& function) {
  FARPROC found = GetProcAddress(library, MAKEINTRESOURCEA(ordinal));
  function = reinterpret_cast<Function>(reinterpret_cast<void*>(found));
  return found != nullptr;
}

}  // namespace

LibraryDriver::LibraryDriver(const wchar_t* libraryName) {
  HMODULE library = LoadLibraryExW(
      libraryName, nullptr, LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!library) return;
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
