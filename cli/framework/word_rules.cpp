/*
 * Holds the wording and limits that reasons about words share, so that a DURATION is described the
 * same way wherever it is refused.
 */
#include "cli/framework/word_rules.h"

#include "device/duration.h"
#include "device/word_text.h"

std::optional<std::uint32_t> parseLocation(const std::string& word) {
  const std::string text = lowerCase(word);
  const bool hex = text.rfind("0x", 0) == 0;
  // Read into 64 bits, so that 4294967296 is seen to be too large instead of wrapping to 0.
  const std::optional<std::uint64_t> value =
      hex ? wholeNumber(text.substr(2), 16, 8) : wholeNumber(text, 10, 10);
  if (!value || *value > 0xFFFFFFFFu) return std::nullopt;
  return static_cast<std::uint32_t>(*value);
}

std::string quoted(const std::string& word) {
  return "'" + word + "'";
}

std::string durationRule() {
  return "a whole number of ms or s, from " + durationText(SHORTEST_DURATION_MS) + " to " +
         durationText(LONGEST_DURATION_MS);
}

std::string notADuration(const std::string& word) {
  return quoted(word) + " is not a DURATION; write " + durationRule();
}
