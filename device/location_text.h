// How a location id is written wherever the program shows one.
#pragma once

#include <cstdint>
#include <string>

// "0x0213": at least four upper-case hex digits.
std::string locationText(std::uint32_t location);
