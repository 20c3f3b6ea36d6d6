// What a board is once a name has chosen it, how a later listing finds it again, and which key
// opens it. A name chooses a board once; from then on the board is known by its identity: its
// chip, its serial number, and its location (the USB port) where the serial number is empty or
// is not its own, because another listed record has it, when the board was chosen or at any
// later listing. The same serial number on another chip is another board. A check made on one
// listing proves nothing about a later open, so every open uses the key the listing just before
// it proved for the board: the location, when it is non-zero and no other record has it (nothing
// can take a port between a listing and an open); else the serial number, when no other record
// has it; else the description, when no other record has it. The driver's open by text takes
// the first device with it, of any kind, so no other key is safe. Pure: nothing here calls the
// driver.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "device/chip.h"
#include "device/device_choice.h"
#include "device/device_key.h"

// A key that owns its text, as a listing proved it.
struct ProvenKey {
  std::uint32_t by = OPEN_BY_LOCATION;
  std::string text;  // the serial number or the description
  std::uint32_t location = 0;

  // Refers to this object's text.
  DeviceKey key() const {
    return {by, by == OPEN_BY_LOCATION ? nullptr : text.c_str(),
            by == OPEN_BY_LOCATION ? location : 0};
  }
};

// The key that the listing proves for its record `index`; nothing when no key names that record
// alone among every record listed.
std::optional<ProvenKey> provenKey(const std::vector<ListedDevice>& listed, std::size_t index);

class BoardIdentity {
 public:
  // The identity of the record `index` as the listing that chose it shows it.
  static BoardIdentity of(const std::vector<ListedDevice>& listed, std::size_t index);

  Chip chip() const { return m_chip; }
  const std::string& serialNumber() const { return m_serialNumber; }
  std::uint32_t location() const { return m_location; }
  // Whether the location is part of the identity.
  bool byLocation() const { return m_byLocation; }

  struct Search {
    enum class Verdict {
      FOUND,    // index: the one record that is this board
      SEVERAL,  // more than one record is this board as far as any listing can tell
      GONE,     // no record is
    };
    Verdict verdict = Verdict::GONE;
    std::size_t index = 0;
  };
  // Finds the board in a later listing. A serial number that another record now has makes the
  // location part of the identity from then on, so this is not const.
  Search findIn(const std::vector<ListedDevice>& listed);

  // What tells the record apart from this board, first of the chip, the serial number and the
  // location: "FT232H, not FT232R", "serial Y1, not X1", "location 0x0214, not 0x0213", or
  // "location 0x0214, not serial X1" when one has a serial number and the other none. Empty when
  // nothing does.
  std::string differenceFrom(const ListedDevice& record) const;

  // "serial X1", or "location 0x0213" for a board without a serial number.
  std::string text() const;

 private:
  bool sameBoard(const ListedDevice& record) const;

  Chip m_chip = Chip::OTHER;
  std::string m_serialNumber;
  std::uint32_t m_location = 0;
  bool m_byLocation = true;
};
