// The driver's 8-bit text in a Windows code page: its characters, and text put into the code page
// exactly (the command line's words, a scenario's text) or shown with what it lacks named.
#pragma once

#include <cstddef>
#include <string>

#include "device/text_characters.h"

// The characters of a text in a code page (the ANSI one, CP_ACP, for the driver's): a byte, two
// where a double-byte code page's lead byte starts one, or a UTF-8 sequence where the code page is
// UTF-8. What does not convert is U+FFFD: a lead byte with its trail, a broken UTF-8 sequence's
// first byte alone.
TextCharacters charactersInCodePage(const std::string& text, unsigned codePage);

// UTF-16 text in a code page exactly, into `bytes`: false when a character has no form of its
// own there, where Windows would put a look-alike ("O" for "Ω", a real quote for a full-width
// one) or the default character. The bytes, read back, are the same text.
bool exactlyInCodePage(const wchar_t* text, std::size_t units, unsigned codePage,
                       std::string& bytes);

// The text for a message in the code page: each character without an exact form there written as
// <U+03A9>.
std::string shownInCodePage(const wchar_t* text, std::size_t units, unsigned codePage);
