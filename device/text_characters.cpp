/*
 * Decodes UTF-8 into characters, encodes characters back, and rewrites lines so that posing
 * characters from DEL up appear as '?' or as a JSON escape. Both rewriters walk text and
 * characters in step, each character's byte count moving the position. withControlsShown is handed
 * its characters and so guards against counts that do not match the text; jsonEscapedControls
 * decodes its own.
 */
#include "device/text_characters.h"

#include <cstdio>

namespace {

// Six bits go in each byte after the lead: U+20AC becomes E2 82 AC.
void appendUtf8(std::string& into, char32_t code) {
  if (code < 0x80) {
    into += static_cast<char>(code);
  } else if (code < 0x800) {
    into += static_cast<char>(0xC0 | code >> 6);
    into += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    into += static_cast<char>(0xE0 | code >> 12);
    into += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    into += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    into += static_cast<char>(0xF0 | code >> 18);
    into += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    into += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    into += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// The length of the UTF-8 sequence a byte leads and the range its second byte must be in (the
// others are 0x80-0xBF), so that no overlong form and no surrogate is read; 0 for a byte that
// leads none.
struct Lead {
  std::size_t length;
  unsigned char low, high;
};

// The narrowed ranges bar overlong forms after E0 and F0, surrogates after ED, and codes past
// U+10FFFF after F4.
Lead leadOf(unsigned char byte) {
  if (byte < 0x80) return {1, 0, 0};
  if (byte >= 0xC2 && byte <= 0xDF) return {2, 0x80, 0xBF};
  if (byte == 0xE0) return {3, 0xA0, 0xBF};
  if (byte == 0xED) return {3, 0x80, 0x9F};
  if (byte >= 0xE1 && byte <= 0xEF) return {3, 0x80, 0xBF};
  if (byte == 0xF0) return {4, 0x90, 0xBF};
  if (byte >= 0xF1 && byte <= 0xF3) return {4, 0x80, 0xBF};
  if (byte == 0xF4) return {4, 0x80, 0x8F};
  return {0, 0, 0};
}

// The character at `at`: a whole sequence, or its first byte alone as U+FFFD.
TextCharacter characterAt(const std::string& utf8, std::size_t at) {
  const auto first = static_cast<unsigned char>(utf8[at]);
  const Lead lead = leadOf(first);
  if (lead.length == 1) return {1, first};
  // A sequence cut off by the end of the text stops here, which keeps the loop below in bounds.
  if (lead.length == 0 || at + lead.length > utf8.size()) return {1, 0xFFFD};
  // Strips the length marker: for length 3 the mask is 0x0F, so E2 leaves 2.
  char32_t code = first & (0x7F >> lead.length);
  for (std::size_t i = 1; i < lead.length; ++i) {
    const auto next = static_cast<unsigned char>(utf8[at + i]);
    const bool fits = i == 1 ? next >= lead.low && next <= lead.high : next >= 0x80 && next <= 0xBF;
    // Only the lead byte is given up: C3 41 reads as U+FFFD, then 'A'.
    if (!fits) return {1, 0xFFFD};
    code = code << 6 | (next & 0x3F);
  }
  return {lead.length, code};
}

}  // namespace

bool posesAsControl(char32_t code) {
  return code < 0x20 || (code >= 0x7F && code <= 0x9F) || (code >= 0x202A && code <= 0x202E) ||
         (code >= 0x2066 && code <= 0x2069);
}

std::string withControlsShown(const std::string& text, const TextCharacters& characters) {
  std::string shown;
  shown.reserve(text.size());
  std::size_t at = 0;
  for (const TextCharacter& character : characters) {
    if (at >= text.size()) break;
    // Cuts a count that overruns the text; `at` is below the size here, so the subtraction cannot
    // wrap.
    const std::size_t bytes =
        character.bytes < text.size() - at ? character.bytes : text.size() - at;
    if (character.code >= 0x7F && posesAsControl(character.code)) {
      shown += '?';
    } else {
      shown.append(text, at, bytes);
    }
    at += bytes;
  }
  // `at` never passes the size, which append would throw on; at the size it adds nothing.
  shown.append(text, at, std::string::npos);
  return shown;
}

std::string utf8Of(const TextCharacters& characters) {
  std::string utf8;
  // A byte held as U+FFFD comes out as three bytes, EF BF BD.
  for (const TextCharacter& character : characters) appendUtf8(utf8, character.code);
  return utf8;
}

TextCharacters charactersOfUtf8(const std::string& utf8) {
  TextCharacters characters;
  characters.reserve(utf8.size());
  // Each character spans at least one byte, so the loop always advances.
  for (std::size_t at = 0; at < utf8.size(); at += characters.back().bytes) {
    characters.push_back(characterAt(utf8, at));
  }
  return characters;
}

std::string jsonEscapedControls(const std::string& utf8) {
  std::string escaped;
  escaped.reserve(utf8.size());
  std::size_t at = 0;
  for (const TextCharacter& character : charactersOfUtf8(utf8)) {
    if (character.code >= 0x7F && posesAsControl(character.code)) {
      // Posing codes end at U+2069, so four digits suffice: seven bytes with the terminator.
      char name[8];
      static_cast<void>(
          std::snprintf(name, sizeof name, "\\u%04x", static_cast<unsigned>(character.code)));
      escaped += name;
    } else {
      // Malformed bytes land here too, copied unchanged, since U+FFFD does not pose as a control.
      escaped.append(utf8, at, character.bytes);
    }
    at += character.bytes;
  }
  return escaped;
}
