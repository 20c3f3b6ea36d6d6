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

std::optional<PinFamily> pinFamilyNamed(const CliCommand& command) {
  if (const auto* writes = std::get_if<std::vector<TimedWrite>>(&command.operands)) {
    for (const TimedWrite& write : *writes) {
      if (write.family) return write.family;
    }
  }
  if (const auto* condition = std::get_if<PinCondition>(&command.operands))
    return condition->family;
  return std::nullopt;
}
