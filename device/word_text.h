// The two ways the programs read a word of the user's: without regard to case, and as a whole
// number. The console's words and the durations (its own and the device simulator's) read alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// In lower case, ASCII letters only; every other byte as it is.
std::string lowerCase(std::string word);

// A whole number of at most `mostDigits` digits in `base` (10, or 16 with lower-case letters)
// and nothing else; nothing for an empty word, another byte or too many digits, so that no
// number overflows.
std::optional<std::uint64_t> wholeNumber(const std::string& digits, int base,
                                         std::size_t mostDigits);
