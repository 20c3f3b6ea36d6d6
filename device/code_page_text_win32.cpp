/*
 * Converts between a code page's bytes and UTF-16 in both directions. UTF-8 is treated apart
 * throughout: its splitting is handed to charactersOfUtf8, and its exact conversion takes other
 * flags. shownInCodePage asks exactlyInCodePage about one character at a time, so one that has no
 * exact form is spelled out without affecting its neighbours.
 */
#include "device/code_page_text_win32.h"

#include <windows.h>

#include <cstdio>

namespace {

// CP_ACP is only an alias, so the system is asked which code page it stands for; that can be UTF-8
// too.
bool isUtf8(unsigned codePage) {
  return codePage == CP_UTF8 || (codePage == CP_ACP && GetACP() == CP_UTF8);
}

}  // namespace

TextCharacters charactersInCodePage(const std::string& text, unsigned codePage) {
  if (isUtf8(codePage)) return charactersOfUtf8(text);
  TextCharacters characters;
  characters.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const auto lead = static_cast<BYTE>(text[at]);
    // ASCII is itself in every ANSI code page.
    if (lead < 0x80) {
      characters.push_back({1, lead});
      ++at;
      continue;
    }
    std::size_t bytes = IsDBCSLeadByteEx(codePage, lead) ? 2 : 1;
    // A lead byte that ends the text is taken alone, which keeps the read in bounds.
    if (at + bytes > text.size()) bytes = 1;
    // There is room for a single unit, so a character that needed two would fail to convert and be
    // marked U+FFFD.
    wchar_t unit = 0;
    const int converted = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data() + at,
                                              static_cast<int>(bytes), &unit, 1);
    characters.push_back({bytes, converted == 1 ? static_cast<char32_t>(unit) : 0xFFFD});
    at += bytes;
  }
  return characters;
}

bool exactlyInCodePage(const wchar_t* text, std::size_t units, unsigned codePage,
                       std::string& bytes) {
  bytes.clear();
  if (units == 0) return true;
  const int count = static_cast<int>(units);
  // UTF-8 has every character; Windows refuses a used-default flag for it.
  const bool utf8 = isUtf8(codePage);
  // For UTF-8 the flag makes a lone surrogate fail instead of being replaced. For the others it
  // stops Windows from choosing a similar character.
  const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
  BOOL usedDefault = FALSE;
  BOOL* const used = utf8 ? nullptr : &usedDefault;
  const int size = WideCharToMultiByte(codePage, flags, text, count, nullptr, 0, nullptr, used);
  if (size <= 0 || usedDefault) return false;
  bytes.assign(static_cast<std::size_t>(size), '\0');
  if (WideCharToMultiByte(codePage, flags, text, count, bytes.data(), size, nullptr, used) !=
          size ||
      usedDefault) {
    return false;
  }
  // Whatever the code page's tables hold, only bytes that read back as the same text are exact.
  std::wstring back(units, L'\0');
  const int length =
      MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), size, back.data(), count);
  return length == count && back.compare(0, units, text, units) == 0;
}

std::string shownInCodePage(const wchar_t* text, std::size_t units, unsigned codePage) {
  std::string shown;
  for (std::size_t at = 0; at < units;) {
    // A surrogate pair is one character and must be converted whole, as neither half converts
    // alone.
    const bool pair = text[at] >= 0xD800 && text[at] < 0xDC00 && at + 1 < units &&
                      text[at + 1] >= 0xDC00 && text[at + 1] < 0xE000;
    const std::size_t length = pair ? 2 : 1;
    std::string bytes;
    if (exactlyInCodePage(text + at, length, codePage, bytes)) {
      shown += bytes;
    } else {
      // For the pair D83D DD0C this is 0x10000 + (0x3D << 10) + 0x10C = 0x1F50C, shown as
      // <U+1F50C>. A lone surrogate is shown by its own value.
      const unsigned long code =
          pair ? 0x10000ul + ((static_cast<unsigned long>(text[at]) - 0xD800) << 10) +
                     (static_cast<unsigned long>(text[at + 1]) - 0xDC00)
               : static_cast<unsigned long>(text[at]);
      // The longest name, <U+10FFFF>, takes 11 bytes with its terminator.
      char name[16];
      static_cast<void>(std::snprintf(name, sizeof name, "<U+%04lX>", code));
      shown += name;
    }
    at += length;
  }
  return shown;
}
