/*
 * Rests on counting: a field's value tells a record apart only when exactly one record of the
 * listing has it. provenKey uses the count to pick the key to open by, and BoardIdentity uses it
 * to decide whether the location must match too. That decision is the one thing that can change
 * after the identity is made, and it only ever turns on.
 */
#include "device/board_identity.h"

#include <algorithm>

#include "device/location_text.h"

namespace {

// How many records have this value of the field.
template <class Field, class Value>
std::size_t countOf(const std::vector<ListedDevice>& listed, Field field, const Value& value) {
  return static_cast<std::size_t>(
      std::count_if(listed.begin(), listed.end(),
                    [&](const ListedDevice& other) { return field(other) == value; }));
}

const std::uint32_t& locationOf(const ListedDevice& device) {
  return device.location;
}
const std::string& serialOf(const ListedDevice& device) {
  return device.serialNumber;
}
const std::string& descriptionOf(const ListedDevice& device) {
  return device.description;
}

// The count includes the record itself, so 1 means that no other has the serial number. Empty is
// refused first, or a single device without one would pass as unique.
bool serialIsItsOwn(const std::vector<ListedDevice>& listed, const ListedDevice& record) {
  return !record.serialNumber.empty() && countOf(listed, serialOf, record.serialNumber) == 1;
}

}  // namespace

std::optional<ProvenKey> provenKey(const std::vector<ListedDevice>& listed, std::size_t index) {
  const ListedDevice& record = listed[index];
  // Zero means that no location was given, so it is passed over even when one record alone has it.
  if (record.location != 0 && countOf(listed, locationOf, record.location) == 1) {
    return ProvenKey{OPEN_BY_LOCATION, "", record.location};
  }
  if (serialIsItsOwn(listed, record)) {
    return ProvenKey{OPEN_BY_SERIAL_NUMBER, record.serialNumber, 0};
  }
  if (!record.description.empty() && countOf(listed, descriptionOf, record.description) == 1) {
    return ProvenKey{OPEN_BY_DESCRIPTION, record.description, 0};
  }
  return std::nullopt;
}

BoardIdentity BoardIdentity::of(const std::vector<ListedDevice>& listed, std::size_t index) {
  const ListedDevice& record = listed[index];
  BoardIdentity identity;
  identity.m_chip = record.chip();
  identity.m_serialNumber = record.serialNumber;
  identity.m_location = record.location;
  identity.m_byLocation = !serialIsItsOwn(listed, record);
  return identity;
}

// The description is not compared, so a renamed board is still found. Chips are compared rather
// than type codes, so codes 5 and 6 agree.
bool BoardIdentity::sameBoard(const ListedDevice& record) const {
  return record.serialNumber == m_serialNumber && record.chip() == m_chip &&
         (!m_byLocation || record.location == m_location);
}

BoardIdentity::Search BoardIdentity::findIn(const std::vector<ListedDevice>& listed) {
  // Must come before the loop, because sameBoard reads the flag. With X1 chosen at 0x10 and a
  // clone of it at 0x11, both records would match by serial number; with the flag set, only the
  // one at 0x10 does.
  if (!m_serialNumber.empty() && countOf(listed, serialOf, m_serialNumber) > 1) m_byLocation = true;
  Search search;
  for (std::size_t i = 0; i < listed.size(); ++i) {
    if (!sameBoard(listed[i])) continue;
    // A second match settles the search; the index given with SEVERAL names no record.
    if (search.verdict == Search::Verdict::FOUND) return {Search::Verdict::SEVERAL, 0};
    search = {Search::Verdict::FOUND, i};
  }
  return search;
}

std::string BoardIdentity::text() const {
  return m_serialNumber.empty() ? "location " + locationText(m_location)
                                : "serial " + m_serialNumber;
}

std::string BoardIdentity::differenceFrom(const ListedDevice& record) const {
  if (record.chip() != m_chip) {
    return std::string(chipName(record.chip())) + ", not " + chipName(m_chip);
  }
  if (record.serialNumber != m_serialNumber) {
    // When one side has no serial number, each side is written with its own kind of name, since a
    // bare serial number would leave one of them blank.
    if (record.serialNumber.empty())
      return "location " + locationText(record.location) + ", not " + text();
    if (m_serialNumber.empty()) return "serial " + record.serialNumber + ", not " + text();
    return "serial " + record.serialNumber + ", not " + m_serialNumber;
  }
  // Told whether or not the location is part of the identity.
  if (record.location != m_location) {
    return "location " + locationText(record.location) + ", not " + locationText(m_location);
  }
  return "";
}
