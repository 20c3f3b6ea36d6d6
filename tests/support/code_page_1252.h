// Code page 1252 (Western Europe), which stands in for the ANSI code page in tests that run
// natively, as it is under Wine here: its characters, and UTF-8 put into it exactly.
#pragma once

#include <string>

#include "device/text_characters.h"

// 0x80-0x9F are letters but for five bytes, which Windows reads as the C1 controls; every other
// byte is the Latin-1 character of its number.
constexpr char32_t CP1252_HIGH[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

inline char32_t cp1252Character(unsigned char byte) {
  return byte >= 0x80 && byte < 0xA0 ? CP1252_HIGH[byte - 0x80] : byte;
}

// As the simulator's scenario encoder: empty when every character has its byte in 1252.
inline std::string cp1252FromUtf8(const std::string& utf8, std::string& bytes) {
  bytes.clear();
  for (const TextCharacter& character : charactersOfUtf8(utf8)) {
    bool found = false;
    for (unsigned byte = 0; byte < 0x100 && !found; ++byte) {
      found = cp1252Character(static_cast<unsigned char>(byte)) == character.code;
      if (found) bytes += static_cast<char>(byte);
    }
    if (!found) return "not a character of code page 1252";
  }
  return "";
}
