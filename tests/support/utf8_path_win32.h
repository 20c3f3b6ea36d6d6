// Paths as the simulator and the test programs hold them: UTF-8 text, handed to Windows and taken
// from it in UTF-16, so that a folder named in any script works whatever the PC's ANSI code page
// (the 8-bit calls would turn a letter it lacks into '?' and miss the file).
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>

std::wstring widePath(const std::string& utf8);
std::string utf8Path(const std::wstring& wide);

// For the standard library's streams, which take a path in UTF-16 on Windows.
inline std::filesystem::path streamPath(const std::string& utf8) {
  return std::filesystem::u8path(utf8);
}

// A variable of the environment; empty when it is not set.
std::string environmentText(const char* name);
void setEnvironmentText(const char* name, const std::string& value);

// The full path of a loaded module (the program for null).
std::string modulePath(HMODULE module);
// The user's folder for temporary files, ending in '\'.
std::string temporaryFolder();

bool fileExists(const std::string& path);
bool deleteFile(const std::string& path);
