#include "cli/device_commands.h"

#include <algorithm>
#include <string>
#include <vector>

#include "cli/console_notices.h"
#include "cli/exit_status.h"
#include "cli/remembered_levels.h"
#include "device/device_discovery.h"
#include "device/pin_transactions.h"

namespace {

// Collects the descriptions discovery finds, to print them in the order the dialog's list
// sorts them.
class CollectedDescriptions : public DeviceListSink {
 public:
  void clear() override { m_descriptions.clear(); }
  void add(const char* description) override { m_descriptions.emplace_back(description); }

  std::vector<std::string> sorted(const CliHost& host) const {
    std::vector<std::string> descriptions = m_descriptions;
    std::stable_sort(descriptions.begin(), descriptions.end(),
                     [&](const std::string& a, const std::string& b) {
                       return host.compareText(a.c_str(), b.c_str()) < 0;
                     });
    return descriptions;
  }

 private:
  std::vector<std::string> m_descriptions;
};

// "CBUS0=high CBUS1=low CBUS2=high CBUS3=low"
std::string levelsLine(const PinLevels& levels) {
  std::string line;
  for (int n = 0; n < CBUS_PIN_COUNT; ++n) {
    if (n) line += ' ';
    line += "CBUS" + std::to_string(n) + (levels.high[n] ? "=high" : "=low");
  }
  return line;
}

}  // namespace

int runList(const CliCommand&, Driver& driver, CliHost& host) {
  CollectedDescriptions list;
  ConsoleNotices notices(host);
  refreshDeviceList(driver, list, notices);
  for (const std::string& description : list.sorted(host)) host.out(description);
  return notices.given() ? EXIT_DEVICE_FAILED : EXIT_DONE;
}

int runSet(const CliCommand& command, Driver& driver, CliHost& host) {
  ConsoleNotices notices(host);
  DeviceHandle device = nullptr;
  setBits({driver, notices}, device, command.description.c_str(), command.settings);
  return notices.given() ? EXIT_DEVICE_FAILED : EXIT_DONE;
}

int runRead(const CliCommand& command, Driver& driver, CliHost& host) {
  ConsoleNotices notices(host);
  RememberedLevels levels;
  DeviceHandle device = nullptr;
  readBits({driver, notices}, device, command.description.c_str(), levels);
  // Levels the device did not report are never printed.
  if (notices.given()) return EXIT_DEVICE_FAILED;
  host.out(levelsLine(levels.levels()));
  return EXIT_DONE;
}
