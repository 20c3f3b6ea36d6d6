// Keeps the levels a read shows, for a command to print or judge once the read is over.
#pragma once

#include "device/pin_levels_view.h"

class RememberedLevels : public PinLevelsView {
 public:
  void showLevels(const PinLevels& levels) override { m_levels = levels; }
  const PinLevels& levels() const { return m_levels; }

 private:
  PinLevels m_levels;
};
