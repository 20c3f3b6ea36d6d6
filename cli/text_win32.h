// The driver's 8-bit text in UTF-8, for the JSON output: through UTF-16, in the code page the
// text is in (the ANSI one, CP_ACP, for the driver's). Where the code page cannot convert the text
// whole (a lead byte without its trail in a double-byte code page), it is converted a character
// at a time, and what does not convert becomes U+FFFD, so the result is always UTF-8.
#pragma once

#include <cstddef>
#include <string>

std::string utf8FromCodePage(const std::string& text, unsigned codePage);

// UTF-16 text in a code page exactly, into `bytes`: false when a character has no form of its
// own there, where Windows would put a look-alike ("O" for "Ω", a real quote for a full-width
// one) or the default character. The bytes, read back, are the same text.
bool exactlyInCodePage(const wchar_t* text, std::size_t units, unsigned codePage,
                       std::string& bytes);

// The text for a message in the code page: each character without an exact form there written as
// <U+03A9>.
std::string shownInCodePage(const wchar_t* text, std::size_t units, unsigned codePage);
