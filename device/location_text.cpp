/*
 * Formats an id on the stack; its longest form, ten characters, fits.
 */
#include "device/location_text.h"

#include <cstdio>

std::string locationText(std::uint32_t location) {
  char text[16];
  static_cast<void>(
      std::snprintf(text, sizeof text, "0x%04lX", static_cast<unsigned long>(location)));
  return text;
}
