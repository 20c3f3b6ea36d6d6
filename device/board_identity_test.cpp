/*
 * Checks key choice, finding a board again and the wording of differences on small made-up
 * listings, with no driver involved. Each record is written as description, serial number,
 * location, opened elsewhere and type code. The last number therefore sets the chip: 5 and 6 are
 * the same one, 8 is another, and 7 is a kind that is never opened but still counts when a value
 * must be unique.
 */
#include "device/board_identity.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Listing = std::vector<ListedDevice>;

// Puts the key's kind and value in one string, so that a row states both. The location is in
// decimal: 0x10 reads "location 16".
std::string keyText(const std::optional<ProvenKey>& key) {
  if (!key) return "none";
  switch (key->by) {
    case OPEN_BY_LOCATION:
      return "location " + std::to_string(key->location);
    case OPEN_BY_SERIAL_NUMBER:
      return "serial " + key->text;
  }
  return "description " + key->text;
}

// The first row shares both serial number and description, yet its port is enough. Later rows take
// the port away by zero or by a second claimant, then the serial number, then the description,
// until no key is left.
TEST(BoardIdentity,
     AListingProvesThePortElseTheSerialNumberElseTheDescriptionWhenItIsTheBoardsAlone) {
  const struct {
    const char* name;
    Listing listed;  // the board is the first record
    const char* key;
  } cases[] = {
      {"a port of its own",
       {{"B", "S1", 0x10, false, 6}, {"B", "S1", 0x11, false, 7}},
       "location 16"},
      {"no port given: its own serial number",
       {{"B", "S1", 0, false, 6}, {"B", "S2", 0, false, 6}},
       "serial S1"},
      {"a port another record claims too: its own serial number",
       {{"B", "S1", 0x10, false, 6}, {"C", "S2", 0x10, false, 7}},
       "serial S1"},
      {"a serial number of another kind's too: its own description",
       {{"B", "S1", 0, false, 6}, {"C", "S1", 0, false, 7}},
       "description B"},
      {"no serial number and no port: its own description",
       {{"B", "", 0, false, 6}, {"C", "", 0, false, 6}},
       "description B"},
      {"nothing of its own: no key", {{"B", "S1", 0, false, 6}, {"B", "S1", 0, false, 6}}, "none"},
      {"an empty description is no key", {{"", "", 0, false, 6}}, "none"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(keyText(provenKey(c.listed, 0)), c.key);
  }
}

// Each row makes an identity from its first listing and searches the later ones in order. In the
// row with a clone seen once, the first later listing shows X1 twice, which makes the port count.
// The second shows X1 only at 0x11, so the board is GONE, where an identity that had never met the
// clone would have been FOUND.
TEST(BoardIdentity,
     ALaterListingFindsTheBoardByItsChipSerialNumberAndWhereTheSerialIsNotItsOwnItsPort) {
  using Verdict = BoardIdentity::Search::Verdict;
  const ListedDevice own{"Bench", "X1", 0x10, false, 6};
  const struct {
    const char* name;
    Listing chosenFrom;          // the board is the first record
    std::vector<Listing> later;  // the last is the one searched
    Verdict verdict;
    std::size_t index;
  } cases[] = {
      {"moved to another port, its serial number its own",
       {own},
       {{{"Bench", "Y1", 0x10, false, 6}, {"Renamed", "X1", 0x12, false, 6}}},
       Verdict::FOUND,
       1},
      {"beside a clone of its serial number: by its port",
       {own},
       {{{"Clone", "X1", 0x11, false, 6}, own}},
       Verdict::FOUND,
       1},
      {"a clone seen once: the port counts from then on",
       {own},
       {{{"Clone", "X1", 0x11, false, 6}, own}, {{"Bench", "X1", 0x11, false, 6}}},
       Verdict::GONE,
       0},
      {"its serial number shared when chosen: the port counts",
       {own, {"Rig", "X1", 0x11, false, 6}},
       {{{"Bench", "X1", 0x11, false, 6}}},
       Verdict::GONE,
       0},
      {"the same serial number on another chip is another board",
       {own},
       {{{"Bench", "X1", 0x10, false, 8}}},
       Verdict::GONE,
       0},
      {"a board of code 5 is the chip of code 6",
       {own},
       {{{"Bench", "X1", 0x10, false, 5}}},
       Verdict::FOUND,
       0},
      {"no serial number: known by its port",
       {{"Lamp", "", 0x10, false, 6}},
       {{{"Lamp", "", 0x11, false, 6}, {"Other", "", 0x10, false, 6}}},
       Verdict::FOUND,
       1},
      {"a serial number gained is another board",
       {{"Lamp", "", 0x10, false, 6}},
       {{{"Lamp", "L1", 0x10, false, 6}}},
       Verdict::GONE,
       0},
      {"two records alike in all the identity holds",
       {{"Lamp", "", 0x10, false, 6}},
       {{{"Lamp", "", 0x10, false, 6}, {"Lamp", "", 0x10, false, 6}}},
       Verdict::SEVERAL,
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BoardIdentity identity = BoardIdentity::of(c.chosenFrom, 0);
    BoardIdentity::Search search;
    // Only the last result is kept; the earlier searches matter for what they change in the
    // identity.
    for (const Listing& listing : c.later) search = identity.findIn(listing);
    EXPECT_EQ(search.verdict, c.verdict);
    // The index means something only with FOUND, so it is not compared for the other verdicts.
    if (c.verdict == Verdict::FOUND) {
      EXPECT_EQ(search.index, c.index);
    }
  }
}

TEST(BoardIdentity, SaysFirstOfChipSerialNumberAndPortWhatTellsAnotherBoardApart) {
  const BoardIdentity own = BoardIdentity::of({{"Bench", "X1", 0x10, false, 6}}, 0);
  const BoardIdentity lamp = BoardIdentity::of({{"Lamp", "", 0x10, false, 6}}, 0);
  // Chip, serial number and port all differ here, and only the chip is told.
  EXPECT_EQ(own.differenceFrom({"Bench", "Y1", 0x11, false, 8}), "FT232H, not FT232R/FT245R");
  EXPECT_EQ(own.differenceFrom({"Bench", "Y1", 0x11, false, 6}), "serial Y1, not X1");
  EXPECT_EQ(own.differenceFrom({"Bench", "", 0x11, false, 6}), "location 0x0011, not serial X1");
  EXPECT_EQ(lamp.differenceFrom({"Lamp", "L1", 0x10, false, 6}), "serial L1, not location 0x0010");
  // The serial number of this board is its own, so its identity leaves the port out, yet the port
  // is still told as a difference.
  EXPECT_EQ(own.differenceFrom({"Bench", "X1", 0x11, false, 6}), "location 0x0011, not 0x0010");
}

}  // namespace
