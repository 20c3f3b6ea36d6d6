/*
 * Lets tests keep paths and environment values as UTF-8 while calling the wide Windows functions.
 * widePath and utf8Path convert at the border, and the other functions go through them. Those that
 * return text give an empty string on failure.
 */
#include "tests/support/utf8_path_win32.h"

#include <vector>

std::wstring widePath(const std::string& utf8) {
  const int size = static_cast<int>(utf8.size());
  // The first call only measures. The length is passed explicitly, so no terminator is counted,
  // and empty text comes back empty.
  const int units = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(units), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), units);
  return wide;
}

std::string utf8Path(const std::wstring& wide) {
  const int size = static_cast<int>(wide.size());
  const int bytes =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), bytes, nullptr, nullptr);
  return utf8;
}

std::string environmentText(const char* name) {
  const std::wstring wideName = widePath(name);
  std::vector<wchar_t> value(MAX_PATH);
  for (;;) {
    const DWORD length =
        GetEnvironmentVariableW(wideName.c_str(), value.data(), static_cast<DWORD>(value.size()));
    // An unset variable and an empty one look the same here.
    if (length == 0) return "";
    if (length < value.size()) return utf8Path(std::wstring(value.data(), length));
    // When the buffer is too small the length includes the terminator, so it is the exact size to
    // retry with.
    value.resize(length);
  }
}

void setEnvironmentText(const char* name, const std::string& value) {
  SetEnvironmentVariableW(widePath(name).c_str(), widePath(value).c_str());
}

std::string modulePath(HMODULE module) {
  std::vector<wchar_t> path(MAX_PATH);
  for (;;) {
    const DWORD length = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return "";
    if (length < path.size()) return utf8Path(std::wstring(path.data(), length));
    // A cut-off path returns just the buffer's size, not the size needed, so the buffer doubles
    // until the path fits.
    path.resize(path.size() * 2);
  }
}

std::string temporaryFolder() {
  wchar_t folder[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
  return length > 0 && length <= MAX_PATH ? utf8Path(std::wstring(folder, length)) : "";
}

// True for a folder as well.
bool fileExists(const std::string& path) {
  return GetFileAttributesW(widePath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool deleteFile(const std::string& path) {
  return DeleteFileW(widePath(path).c_str()) != 0;
}
