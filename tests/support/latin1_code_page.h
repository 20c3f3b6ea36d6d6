// Stands in for the ANSI code page in tests of standard input: Latin-1, which has no form of
// anything past U+00FF.
#pragma once

#include <string>

inline bool latin1(const std::u16string& text, std::string& bytes) {
  bytes.clear();
  for (char16_t unit : text) {
    if (unit >= 0x100) return false;
    bytes += static_cast<char>(unit);
  }
  return true;
}
