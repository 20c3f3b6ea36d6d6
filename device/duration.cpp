#include "device/duration.h"

#include <cctype>

namespace {

// Ten digits hold any number of milliseconds up to the longest duration, and no more overflows.
constexpr std::size_t MOST_DIGITS = 10;

std::optional<std::uint64_t> decimal(const std::string& text) {
  if (text.empty() || text.size() > MOST_DIGITS) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return value;
}

}  // namespace

std::optional<std::uint32_t> parseDuration(const std::string& word) {
  std::string text = word;
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const bool milliseconds = text.size() > 2 && text.compare(text.size() - 2, 2, "ms") == 0;
  const bool seconds = !milliseconds && text.size() > 1 && text.back() == 's';
  if (!milliseconds && !seconds) return std::nullopt;
  const std::optional<std::uint64_t> number =
      decimal(text.substr(0, text.size() - (milliseconds ? 2 : 1)));
  if (!number) return std::nullopt;
  const std::uint64_t value = milliseconds ? *number : *number * 1000;
  if (value < SHORTEST_DURATION_MS || value > LONGEST_DURATION_MS) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

std::string durationText(std::uint32_t milliseconds) {
  return milliseconds % 1000 == 0 ? std::to_string(milliseconds / 1000) + "s"
                                  : std::to_string(milliseconds) + "ms";
}
