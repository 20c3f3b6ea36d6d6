// The durations quorrel's words give: a whole number and ms or s, without regard to case, from
// 1 ms to an hour. quorrel-cli's DURATIONs and the device simulator's timings are read alike.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

constexpr std::uint32_t SHORTEST_DURATION_MS = 1;
constexpr std::uint32_t LONGEST_DURATION_MS = 3600 * 1000;

// In milliseconds; nothing for a word that is no duration or one out of range.
std::optional<std::uint32_t> parseDuration(const std::string& word);

// A duration as the user would write it: "5s", "150ms".
std::string durationText(std::uint32_t milliseconds);
