/*
 * Looks options up by exact name, the first match winning; a duration is parsed from the stored
 * text at each call.
 */
#include "cli/framework/cli_command.h"

#include "device/duration.h"

const std::string* GivenOptions::value(const std::string& name) const {
  for (const auto& given : m_given) {
    if (given.first == name) return &given.second;
  }
  return nullptr;
}

std::optional<std::uint32_t> GivenOptions::duration(const std::string& name) const {
  const std::string* given = value(name);
  return given ? parseDuration(*given) : std::nullopt;
}
