// The end-to-end tests of quorrel-cli, or, with DELIVER_CONSOLE_EVENT first, the helper that
// sends a console event to a program under test.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/e2e/console_events.h"

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], DELIVER_CONSOLE_EVENT) == 0) {
    return deliverAsHelper(argv[2]);
  }
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
