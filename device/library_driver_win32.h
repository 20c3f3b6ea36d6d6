// The real driver: FTD2XX.dll, loaded at run time and bound operation by operation through its
// export ordinals. The library is looked for only in the program's own folder and in the system
// folder, never in the current directory or on PATH, so a library planted there is not loaded.
// A file of that name in the program's own folder is read first and not loaded unless it is a
// 32-bit x86 DLL. When the library cannot be had or lacks one of the six operations, loaded() is
// false, fault() says why, and every operation fails without doing anything. Single-threaded,
// like every driver call.
#pragma once

#include "device/driver.h"
#include "device/library_fault.h"

class LibraryDriver : public Driver {
 public:
  explicit LibraryDriver(const wchar_t* libraryName = L"FTD2XX.dll");
  ~LibraryDriver() override;
  LibraryDriver(const LibraryDriver&) = delete;
  LibraryDriver& operator=(const LibraryDriver&) = delete;

  // True when the library and all six operations were found.
  bool loaded() const { return m_loaded; }
  LibraryFault fault() const { return m_fault; }
  // The notice for the fault, with Windows' error where it has one.
  LibraryNotice notice() const { return libraryNotice(m_fault, m_systemError); }

  DriverStatus buildList(std::uint32_t* count) override;
  DriverStatus copyList(DeviceInfoRecord* records, std::uint32_t* count) override;
  DriverStatus open(const DeviceKey& key, DeviceHandle* handle) override;
  DriverStatus setBitMode(DeviceHandle handle, std::uint8_t mask, std::uint8_t mode) override;
  DriverStatus getBitMode(DeviceHandle handle, std::uint8_t* state) override;
  DriverStatus close(DeviceHandle handle) override;
  // The EEPROM read is bound beside the six, but a library may lack it and still be complete.
  bool canReadEeprom() const override { return m_loaded && m_readEepromWord; }
  DriverStatus readEepromWord(DeviceHandle handle, std::uint32_t offset,
                              std::uint16_t* word) override;

 private:
  using BuildList = DriverStatus(__stdcall*)(std::uint32_t* count);
  using CopyList = DriverStatus(__stdcall*)(void* records, std::uint32_t* count);
  // The first argument is the text of a description or serial number, or the location id
  // itself, as the flags say.
  using Open = DriverStatus(__stdcall*)(void* key, std::uint32_t flags, DeviceHandle* handle);
  using SetBitMode = DriverStatus(__stdcall*)(DeviceHandle handle, std::uint8_t mask,
                                              std::uint8_t mode);
  using GetBitMode = DriverStatus(__stdcall*)(DeviceHandle handle, std::uint8_t* state);
  using Close = DriverStatus(__stdcall*)(DeviceHandle handle);
  using ReadEepromWord = DriverStatus(__stdcall*)(DeviceHandle handle, std::uint32_t offset,
                                                  std::uint16_t* word);

  void* m_library = nullptr;
  bool m_loaded = false;
  LibraryFault m_fault = LibraryFault::MISSING;
  unsigned long m_systemError = 0;
  BuildList m_buildList = nullptr;
  CopyList m_copyList = nullptr;
  Open m_open = nullptr;
  SetBitMode m_setBitMode = nullptr;
  GetBitMode m_getBitMode = nullptr;
  Close m_close = nullptr;
  ReadEepromWord m_readEepromWord = nullptr;
};
