// A test's own judge of a written line, independent of the code that writes it: whether the line
// holds what a terminal or a reader could take for a control.
#pragma once

#include <cstddef>
#include <string>

// Whether the character at `i` is one: a C0 control but the tab (which parts fields), DEL, and,
// in the code page the line is in, a C1 control or a bidirectional embedding, override or isolate
// (as UTF-8 in JSON and in a UTF-8 code page, as the five bytes code page 1252 reads as C1 in it).
inline bool controlAt(const std::string& line, std::size_t i, bool utf8) {
  const auto byte = static_cast<unsigned char>(line[i]);
  const auto next = [&](std::size_t k) {
    return i + k < line.size() ? static_cast<unsigned char>(line[i + k]) : 0;
  };
  if ((byte < 0x20 && byte != '\t') || byte == 0x7F) return true;
  if (!utf8) return byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
  if (byte == 0xC2) return next(1) >= 0x80 && next(1) <= 0x9F;
  if (byte != 0xE2) return false;
  return (next(1) == 0x80 && next(2) >= 0xAA && next(2) <= 0xAE) ||
         (next(1) == 0x81 && next(2) >= 0xA6 && next(2) <= 0xA9);
}

inline bool holdsAControl(const std::string& line, bool utf8) {
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (controlAt(line, i, utf8)) return true;
  }
  return false;
}
