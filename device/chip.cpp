/*
 * Gives each chip kind a constant string, so callers have nothing to free.
 */
#include "device/chip.h"

const char* chipName(Chip chip) {
  switch (chip) {
    case Chip::FT232R:
      return "FT232R/FT245R";
    case Chip::FT232H:
      return "FT232H";
    case Chip::X_SERIES:
      return "X-series";
    case Chip::OTHER:
      break;
  }
  return "other-kind";
}
