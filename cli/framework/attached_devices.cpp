#include "cli/framework/attached_devices.h"

#include <algorithm>
#include <set>
#include <string>

#include "cli/framework/device_lines.h"
#include "device/device_discovery.h"
#include "device/driver_status.h"
#include "device/word_text.h"

namespace {

class CollectedDevices : public DeviceRecordSink {
 public:
  void add(const DeviceInfoRecord& record) override { devices.push_back(listedDevice(record)); }
  std::vector<ListedDevice> devices;
};

// What tells the candidates apart. A serial number helps only when theirs differ; the driver's
// open by location takes any kind of device, but a location is one USB port.
const char* advice(const NamedDevice& name, const std::vector<ListedDevice>& candidates) {
  if (name.by == OPEN_BY_LOCATION) return "--serial";
  const std::string& first = candidates.front().serialNumber;
  const bool serialsDiffer =
      std::any_of(candidates.begin(), candidates.end(),
                  [&](const ListedDevice& device) { return device.serialNumber != first; });
  return serialsDiffer ? "--serial or --location" : "--location";
}

// "(type code 7)" or "(type codes 7 and 8)": the distinct codes of the devices, in order.
std::string typeCodes(const std::vector<ListedDevice>& devices,
                      const std::vector<std::size_t>& which) {
  std::set<std::uint32_t> distinct;
  for (std::size_t i : which) distinct.insert(devices[i].typeCode);
  const std::vector<std::uint32_t> codes(distinct.begin(), distinct.end());
  std::string list;
  for (std::size_t i = 0; i < codes.size(); ++i) {
    if (i > 0) list += i + 1 == codes.size() ? " and " : ", ";
    list += std::to_string(codes[i]);
  }
  return (codes.size() == 1 ? "(type code " : "(type codes ") + list + ")";
}

// "; a device of another kind (type code 7) has it", or of several: what tells a user whose board
// is not listed that the driver reports it with another code. Empty when none matches.
std::string otherKinds(const std::vector<ListedDevice>& devices,
                       const std::vector<std::size_t>& matching) {
  if (matching.empty()) return "";
  const bool one = matching.size() == 1;
  return std::string(one ? "; a device of another kind " : "; devices of other kinds ") +
         typeCodes(devices, matching) + (one ? " has it" : " have it");
}

// "; "Relay Board" differs only in case": a board whose description (or serial number) is the
// name but for the case of its letters, which a user may have meant. Empty when there is none.
std::string differsInCase(const NamedDevice& name, const std::vector<ListedDevice>& devices) {
  if (name.by == OPEN_BY_LOCATION) return "";
  const std::string wanted = lowerCase(name.text);
  for (const ListedDevice& device : devices) {
    const std::string& text =
        name.by == OPEN_BY_SERIAL_NUMBER ? device.serialNumber : device.description;
    if (device.pinDevice() && !text.empty() && lowerCase(text) == wanted) {
      return "; \"" + text + "\" differs only in case";
    }
  }
  return "";
}

}  // namespace

AttachedDevices listAttachedDevices(Driver& driver, const CommandHost& host, ListOrder order) {
  CollectedDevices collected;
  const DeviceListing listing = listAllDevices(driver, collected);
  std::vector<ListedDevice> devices = std::move(collected.devices);
  if (order == ListOrder::AS_THE_DRIVER_GAVE) {
    return {listing.complete, std::move(devices), listing.whole, listing.failure};
  }
  std::stable_sort(devices.begin(), devices.end(),
                   [&](const ListedDevice& a, const ListedDevice& b) {
                     return host.compareText(a.description.c_str(), b.description.c_str()) < 0;
                   });
  return {listing.complete, std::move(devices), listing.whole, listing.failure};
}

std::string listingFailed(const AttachedDevices& attached) {
  const std::string words = "could not list the devices";
  if (attached.failure == DRIVER_OK) return words + "; run quorrel-cli again";
  return words + ": the driver answered " + driverStatusText(attached.failure) + "; " +
         driverStatusAdvice(attached.failure);
}

namespace {

// The outcome of a choice among the attached devices, and the index of the one chosen.
Outcome chosenBy(const NamedDevice& name, const std::vector<ListedDevice>& devices,
                 std::optional<std::size_t>& chosen) {
  const DeviceChoice choice = chooseDevice(devices, name.key());
  switch (choice.verdict) {
    case DeviceChoice::Verdict::ONE:
      chosen = choice.candidates.front();
      return Outcome::done();
    case DeviceChoice::Verdict::NONE:
      return Outcome::failed(EXIT_DEVICE_FAILED,
                             "no attached FT232R, FT245R, FT232H or X-series board has " +
                                 nameText(name) + otherKinds(devices, choice.candidates) +
                                 differsInCase(name, devices) + "; see quorrel-cli list" +
                                 (choice.candidates.empty() ? "" : " --all"));
    case DeviceChoice::Verdict::SEVERAL:
      break;
  }
  Outcome refusal;
  for (std::size_t i : choice.candidates) refusal.candidates.push_back(devices[i]);
  refusal.status = EXIT_DEVICE_FAILED;
  refusal.message = std::to_string(choice.candidates.size()) + " attached devices have " +
                    nameText(name) + "; name one with " + advice(name, refusal.candidates);
  return refusal;
}

// "the board named "Bench"", "the board with the serial number ...", "the board at the location
// 0x0213".
std::string boardNamed(const NamedDevice& name) {
  switch (name.by) {
    case OPEN_BY_SERIAL_NUMBER:
      return "the board with " + nameText(name);
    case OPEN_BY_LOCATION:
      return "the board at " + nameText(name);
  }
  return "the board named \"" + name.text + "\"";
}

// Why the held board is not there to be opened, told by what now has its name.
Outcome heldBoardMissing(const NamedDevice& name, const BoardIdentity& held,
                         BoardIdentity::Search::Verdict verdict,
                         const std::vector<ListedDevice>& devices) {
  const std::string board = "the session's board (" + held.text() + ")";
  if (verdict == BoardIdentity::Search::Verdict::SEVERAL) {
    return Outcome::failed(EXIT_DEVICE_FAILED, board +
                                                   " cannot be told from another attached "
                                                   "device with its serial number and location; "
                                                   "unplug the other");
  }
  std::optional<std::size_t> named;
  Outcome refusal = chosenBy(name, devices, named);
  if (named) {
    return Outcome::failed(EXIT_DEVICE_FAILED, boardNamed(name) + " is now another one (" +
                                                   held.differenceFrom(devices[*named]) +
                                                   "); the session's board is gone");
  }
  if (!refusal.candidates.empty()) {
    return Outcome::failed(EXIT_DEVICE_FAILED,
                           board + " is gone; " + std::to_string(refusal.candidates.size()) +
                               " other attached devices have " + nameText(name));
  }
  return refusal;
}

}  // namespace

Outcome findBoard(const NamedDevice& name, std::optional<BoardIdentity>& held, Driver& driver,
                  const CommandHost& host, std::optional<FoundBoard>& found) {
  found.reset();
  const AttachedDevices attached = listAttachedDevices(driver, host);
  if (!attached.complete) return Outcome::failed(EXIT_DEVICE_FAILED, listingFailed(attached));
  if (!attached.whole) return Outcome::failed(EXIT_DEVICE_FAILED, LISTING_SHORT);
  const std::vector<ListedDevice>& devices = attached.devices;
  std::size_t index = 0;
  if (held) {
    const BoardIdentity::Search search = held->findIn(devices);
    if (search.verdict != BoardIdentity::Search::Verdict::FOUND) {
      return heldBoardMissing(name, *held, search.verdict, devices);
    }
    index = search.index;
  } else {
    std::optional<std::size_t> named;
    Outcome refusal = chosenBy(name, devices, named);
    if (!named) return refusal;
    index = *named;
    held = BoardIdentity::of(devices, index);
  }
  const std::optional<ProvenKey> key = provenKey(devices, index);
  if (!key) {
    return Outcome::failed(EXIT_DEVICE_FAILED,
                           "no key opens the board alone: other attached devices have its "
                           "location, its serial number and its description; unplug them");
  }
  found = FoundBoard{devices[index], *key};
  return Outcome::done();
}

std::string otherKindsAttached(const std::vector<ListedDevice>& devices) {
  std::vector<std::size_t> others;
  for (std::size_t i = 0; i < devices.size(); ++i) {
    if (!devices[i].pinDevice()) others.push_back(i);
  }
  if (others.empty()) return "";
  const bool one = others.size() == 1;
  return " " + std::to_string(others.size()) +
         (one ? " device of another kind is attached " : " devices of other kinds are attached ") +
         typeCodes(devices, others) + ": see quorrel-cli list --all";
}
