// A GoogleTest program whose one test skips, for the test of make check's
// list of skipped tests.

#include <gtest/gtest.h>

TEST(Fixture, Skips) {
  GTEST_SKIP() << "no frobnicator here:\ninstall frobnicator";
}
