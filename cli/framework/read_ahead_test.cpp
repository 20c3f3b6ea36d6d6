/*
 * Plays both sides of ReadAhead in one thread: the reader with mayRead(), arrived() and ended(),
 * and the session with take() and stop(). The bound is only 16 bytes, so each test can count what
 * is held after every step. Together the tests fix when the reader must wait, which take() wakes
 * it, and in what order lines, a stop and the end of input are reported.
 */
#include "cli/framework/read_ahead.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/latin1_code_page.h"

namespace {

using Taken = ReadAhead::Taken;

// A reader and a session over a read-ahead of 16 bytes: four lines of "abc".
class ReadingAhead : public testing::Test {
 protected:
  void arrive(const std::string& bytes) { ahead.arrived(bytes.data(), bytes.size()); }
  // take() sets both members anew on each call, so `woken` speaks of the latest line only.
  Taken take() { return ahead.take(line, woken); }

  // With a bound of 16, a waiting reader is woken at 16 - 16 / 4 = 12 bytes held or fewer. "abc\n"
  // counts as 4, its ending included.
  ReadAhead ahead{latin1, 16};
  InputLine line;
  bool woken = false;
};

TEST_F(ReadingAhead, ReadsUpToItsBoundThenWaitsForTheRoomATakenLineMakes) {
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(ahead.mayRead()) << "room for line " << i;
    arrive("abc\n");
  }
  EXPECT_TRUE(ahead.mayRead()) << "12 of 16 bytes held";
  arrive("abc\n");
  // Asking is what marks the reader as waiting; without this call the take() below would wake
  // nobody.
  EXPECT_FALSE(ahead.mayRead()) << "16 bytes held: the bound";
  EXPECT_TRUE(ahead.waitingForRoom());

  EXPECT_EQ(take(), Taken::LINE);
  EXPECT_EQ(line.text, "abc");
  EXPECT_TRUE(woken) << "the reader waits, and the line taken made room";
  EXPECT_TRUE(ahead.mayRead());
  EXPECT_FALSE(ahead.waitingForRoom());

  EXPECT_EQ(take(), Taken::LINE);
  EXPECT_FALSE(woken) << "a reader that does not wait is not woken";
}

TEST_F(ReadingAhead, WakesTheReaderOnceAQuarterOfTheBoundIsFreeAndOnce) {
  ASSERT_TRUE(ahead.mayRead());
  // The bound is checked before a read, not on arrival, so one chunk may overshoot it: 6 lines of
  // 4 bytes are 24.
  arrive("abc\nabc\nabc\nabc\nabc\nabc\n");
  EXPECT_FALSE(ahead.mayRead()) << "24 bytes held";
  EXPECT_EQ(take(), Taken::LINE);
  EXPECT_FALSE(woken) << "20 bytes held: no room yet";
  EXPECT_EQ(take(), Taken::LINE);
  EXPECT_FALSE(woken) << "16 held";
  EXPECT_EQ(take(), Taken::LINE);
  EXPECT_TRUE(woken) << "12 held: a quarter free";
  EXPECT_EQ(take(), Taken::LINE);
  // The wake cleared the waiting mark, and it stays clear until mayRead() refuses again.
  EXPECT_FALSE(woken) << "woken once";
}

// Lines far shorter than a quarter of the bound: the reader is woken when a quarter is free, not
// at the first line that makes any room, nor at every line after.
TEST_F(ReadingAhead, WakesTheReaderAtAQuarterFreeWhateverTheLinesLength) {
  arrive("a\na\na\na\na\na\na\na\na\na\na\na\n");
  ASSERT_FALSE(ahead.mayRead()) << "24 bytes held";
  std::vector<bool> wakes;
  for (int i = 0; i < 12; ++i) {
    ASSERT_EQ(take(), Taken::LINE);
    wakes.push_back(woken);
  }
  // Held after each take: 22, 20, 18, 16, 14, 12 (a quarter of 16 free), 10, ...
  const std::vector<bool> once{false, false, false, false, false, true,
                               false, false, false, false, false, false};
  EXPECT_EQ(wakes, once);
}

TEST_F(ReadingAhead, EndsOnceEveryLineIsTakenOrAtAStopWhenNoneIsLeft) {
  EXPECT_EQ(take(), Taken::NONE_YET);
  arrive("read\nquit");
  // The end turns the unfinished "quit" into a line, so two lines are there to take.
  ahead.ended();
  EXPECT_EQ(take(), Taken::LINE);
  EXPECT_EQ(line.text, "read");
  ahead.stop();
  EXPECT_EQ(take(), Taken::LINE) << "a line already there is taken first";
  EXPECT_EQ(line.text, "quit");
  // The input has ended as well, but a stop is reported ahead of the end.
  EXPECT_EQ(take(), Taken::STOPPED);

  ReadAhead waiting{latin1, 16};
  bool wake = false;
  EXPECT_EQ(waiting.take(line, wake), Taken::NONE_YET);
  waiting.stop();
  EXPECT_EQ(waiting.take(line, wake), Taken::STOPPED) << "the wait for a line ends at a stop";
  ReadAhead ended{latin1, 16};
  ended.ended();
  EXPECT_EQ(ended.take(line, wake), Taken::FINISHED);
}

TEST_F(ReadingAhead, DroppingLinesHoldsNothingAndSeesOnlyTheEnd) {
  ahead.dropLines();
  for (int i = 0; i < 100; ++i) {
    // Each chunk is 27 bytes, more than the bound, so a single line kept would make the next
    // mayRead() refuse.
    ASSERT_TRUE(ahead.mayRead()) << "chunk " << i;
    arrive("a line of a watch's caller\n");
  }
  EXPECT_EQ(take(), Taken::NONE_YET);
  ahead.ended();
  EXPECT_TRUE(ahead.hasEnded());
  EXPECT_EQ(take(), Taken::FINISHED);
}

}  // namespace
