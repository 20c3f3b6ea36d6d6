/*
 * Folds case and reads unsigned numbers by comparing bytes with ASCII ranges, so the locale has no
 * effect.
 */
#include "device/word_text.h"

std::string lowerCase(std::string word) {
  for (char& c : word) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return word;
}

std::optional<std::uint64_t> wholeNumber(const std::string& digits, int base,
                                         std::size_t mostDigits) {
  // The only guard against overflow: 64 bits hold any 19 decimal or 16 hexadecimal digits, and
  // leading zeros count as digits.
  if (digits.empty() || digits.size() > mostDigits) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : digits) {
    const int digit = c >= '0' && c <= '9'                   ? c - '0'
                      : (base == 16 && c >= 'a' && c <= 'f') ? c - 'a' + 10
                                                             : -1;
    if (digit < 0) return std::nullopt;
    value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
  }
  return value;
}
