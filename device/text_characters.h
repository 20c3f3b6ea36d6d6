// The driver's 8-bit text as characters, which only the code page it is in can tell: each one's
// bytes and code point. Renderers read them to show no character that a terminal or a reader
// would take for a control: C0 and C1 controls, DEL, and the bidirectional embeddings, overrides
// and isolates, which can make a description read as another one.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// One character of a text: how many of its bytes it takes, and its code point (U+FFFD for bytes
// the code page cannot convert).
struct TextCharacter {
  std::size_t bytes = 1;
  char32_t code = 0;
};
using TextCharacters = std::vector<TextCharacter>;

// Whether the character can pose as a control: U+0000–U+001F, U+007F–U+009F, U+202A–U+202E and
// U+2066–U+2069.
bool posesAsControl(char32_t code);

// A line with each character past ASCII that poses as a control (DEL, C1, the bidirectional
// controls) written as '?', every other byte as it is: the C0 controls are left to the line's
// maker, whose tabs part its fields. The characters cover the line's bytes in order; bytes past
// them are kept.
std::string withControlsShown(const std::string& text, const TextCharacters& characters);

// The characters in UTF-8.
std::string utf8Of(const TextCharacters& characters);

// A UTF-8 text's characters: each whole sequence (no overlong form, no surrogate), and a byte
// that starts none as U+FFFD on its own, so that what follows it is read as itself.
TextCharacters charactersOfUtf8(const std::string& utf8);

// A UTF-8 line with every character past ASCII that poses as a control written as a JSON escape
// (\u0085, \u202e), for a line that holds them only within its strings.
std::string jsonEscapedControls(const std::string& utf8);
