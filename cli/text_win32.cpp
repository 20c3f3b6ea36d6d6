/*
 * Re-encodes text through UTF-16: the whole string is tried first, and only when that is refused
 * does a second pass go over the same bytes a character at a time. Both passes end in the same
 * step to UTF-8, which asks for the size in one call and fills the buffer in another.
 */
#include "cli/text_win32.h"

#include <windows.h>

std::string fromUtf16(const wchar_t* text, std::size_t units, unsigned codePage) {
  if (units == 0) return "";
  const int count = static_cast<int>(units);
  const int size = WideCharToMultiByte(codePage, 0, text, count, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return "";
  std::string bytes(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(codePage, 0, text, count, bytes.data(), size, nullptr, nullptr);
  return bytes;
}

namespace {

std::string utf8(const std::wstring& text) {
  return fromUtf16(text.data(), text.size(), CP_UTF8);
}

}  // namespace

std::string utf8FromCodePage(const std::string& text, unsigned codePage) {
  if (text.empty()) return "";
  const int size = static_cast<int>(text.size());
  // One unit for each byte; a conversion that needed more would fail and fall through to the loop
  // below.
  std::wstring wide(text.size(), L'\0');
  const int length =
      MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), size, wide.data(), size);
  if (length > 0) {
    wide.resize(static_cast<std::size_t>(length));
    return utf8(wide);
  }
  wide.clear();
  for (std::size_t at = 0; at < text.size();) {
    // A character is one byte, or two where the first is a lead byte.
    const bool lead = IsDBCSLeadByteEx(codePage, static_cast<BYTE>(text[at])) != 0;
    // A lead byte at the very end is taken alone, so the read stays inside the text.
    const std::size_t bytes = lead && at + 1 < text.size() ? 2 : 1;
    wchar_t unit = 0;
    const int converted = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data() + at,
                                              static_cast<int>(bytes), &unit, 1);
    wide += converted == 1 ? unit : L'\uFFFD';
    at += bytes;
  }
  return utf8(wide);
}
