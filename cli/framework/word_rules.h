// The rules the console's words share, below both the parser and the readers of a command's
// plain words: a list of words, how a reason quotes a word, what a DURATION and a LOCATION are.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using Words = std::vector<std::string>;

// A word as a reason quotes it: 'word'.
std::string quoted(const std::string& word);
// What a DURATION is: "a whole number of ms or s, from 1ms to 3600s".
std::string durationRule();
std::string notADuration(const std::string& word);
// A LOCATION: a 32-bit number, decimal or 0x hex.
std::optional<std::uint32_t> parseLocation(const std::string& word);
