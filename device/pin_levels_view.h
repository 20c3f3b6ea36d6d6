// Where a read shows the sampled levels; called while the device is still open.
#pragma once

#include "pins/pin_levels.h"

class PinLevelsView {
 public:
  virtual ~PinLevelsView() = default;
  virtual void showLevels(const PinLevels& levels) = 0;
};
