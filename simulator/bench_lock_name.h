// The name of the mutex under which the programs on a PC take turns at a bench file: one for
// each file, whatever the case of its path, as Windows' paths are. A test takes it to hold the
// simulator's calls.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

inline std::string benchLockName(const std::string& path) {
  std::uint32_t hash = 2166136261u;
  for (char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    hash = (hash ^ (byte >= 'A' && byte <= 'Z' ? byte | 0x20 : byte)) * 16777619u;
  }
  char name[48];
  static_cast<void>(std::snprintf(name, sizeof name, "quorrel-simulator-bench-%08lX",
                                  static_cast<unsigned long>(hash)));
  return name;
}
