// A program copied into a folder of its own with a wrong FTD2XX.dll beside it: the header of a
// 64-bit library (no more is needed to judge it), a text file, a 32-bit library that Windows
// refuses to load, or the simulator lacking one of its operations. The folder is removed with
// everything in it when this object goes.
#pragma once

#include <string>
#include <vector>

class WrongLibraryFolder {
 public:
  enum class Kind {
    X64_LIBRARY,
    TEXT_FILE,
    REFUSING_TO_LOAD,
    LACKING_AN_OPERATION,
    NO_EEPROM_READ,  // not wrong: complete for every command but the EEPROM check
  };

  WrongLibraryFolder(const std::string& program, Kind kind);
  ~WrongLibraryFolder();
  WrongLibraryFolder(const WrongLibraryFolder&) = delete;
  WrongLibraryFolder& operator=(const WrongLibraryFolder&) = delete;

  // The copy of the program, beside the wrong library.
  const std::string& program() const { return m_program; }
  bool ready() const { return m_ready; }

 private:
  std::string m_folder;
  std::string m_program;
  bool m_ready = false;
};

// Each wrong library and the notice both programs give for it, in their own words.
struct WrongLibraryCase {
  const char* name;
  WrongLibraryFolder::Kind kind;
  std::string notice;
};
std::vector<WrongLibraryCase> wrongLibraryCases();
