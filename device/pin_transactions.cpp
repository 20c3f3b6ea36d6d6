#include "device/pin_transactions.h"

void setBits(DeviceAccess access, DeviceHandle& device, const DeviceKey& key,
             const PinSettings& settings) {
  DeviceScope open(access, device, key);
  open.write(settings);
}

void readBits(DeviceAccess access, DeviceHandle& device, const DeviceKey& key,
              PinLevelsView& view) {
  DeviceScope open(access, device, key);
  PinLevels levels;
  open.read(levels);
  // Shown while the device is still open: the close follows at the end of the scope.
  view.showLevels(levels);
}
