/*
 * Converts between duration words and milliseconds: parseDuration splits off the unit, has the
 * rest read as a number and range-checks the result; durationText goes the other way.
 */
#include "device/duration.h"

#include "device/word_text.h"

namespace {

// Ten digits hold any number of milliseconds up to the longest duration, and no more overflows.
constexpr std::size_t MOST_DIGITS = 10;

}  // namespace

std::optional<std::uint32_t> parseDuration(const std::string& word) {
  const std::string text = lowerCase(word);
  // Tries ms before s, because 150ms ends in s too; the size tests demand at least one character
  // before the unit.
  const bool milliseconds = text.size() > 2 && text.compare(text.size() - 2, 2, "ms") == 0;
  const bool seconds = !milliseconds && text.size() > 1 && text.back() == 's';
  if (!milliseconds && !seconds) return std::nullopt;
  const std::optional<std::uint64_t> number =
      wholeNumber(text.substr(0, text.size() - (milliseconds ? 2 : 1)), 10, MOST_DIGITS);
  if (!number) return std::nullopt;
  const std::uint64_t value = milliseconds ? *number : *number * 1000;
  // Checks the range in 64 bits, before narrowing: 9999999999s comes to 9999999999000 ms, far
  // beyond 32 bits.
  if (value < SHORTEST_DURATION_MS || value > LONGEST_DURATION_MS) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

std::string durationText(std::uint32_t milliseconds) {
  return milliseconds % 1000 == 0 ? std::to_string(milliseconds / 1000) + "s"
                                  : std::to_string(milliseconds) + "ms";
}
