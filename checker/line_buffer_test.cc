/*
 * Pins the growth arithmetic at its boundaries, then takes one buffer through growth, clearing and
 * reuse; neither test makes an append fail.
 */
#include "checker/line_buffer.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

using checker::grown_capacity;

TEST(GrownCapacity, DoublesUntilTheNeedIsMet) {
  struct Case {
    std::int32_t capacity;
    // Wider than the capacity, so that a need past INT32_MAX can be written down.
    std::int64_t needed;
    std::int32_t expected;
  };
  const Case cases[] = {
      {256, 1, 256},
      {256, 256, 256},
      {256, 257, 512},
      {256, 1025, 2048},
      {0, 1, 32},
      {0, 33, 64},
      {1 << 30, (1LL << 30) + 1, INT32_MAX},  // the last step is capped
      {INT32_MAX, INT32_MAX, INT32_MAX},
      {INT32_MAX, INT32_MAX + 1LL, 0},  // no 32-bit line holds that
      {256, 1LL << 40, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(grown_capacity(c.capacity, c.needed), c.expected)
        << c.capacity << " for " << c.needed;
}

TEST(LineBuffer, GrowsByDoublingAndKeepsItsSize) {
  checker::LineBuffer line;
  ASSERT_TRUE(line.create());
  EXPECT_EQ(line.capacity(), 256);
  const std::string run(700, 'r');
  ASSERT_TRUE(line.append("ab", 2));
  // 2 + 700 = 702 bytes are needed, so 256 doubles past 512 to 1024.
  ASSERT_TRUE(line.append(run.data(), run.size()));
  EXPECT_EQ(line.capacity(), 1024);
  EXPECT_EQ(line.view(), "ab" + run);
  line.clear();
  EXPECT_EQ(line.length(), 0);
  EXPECT_EQ(line.capacity(), 1024);
  // Had clear() left the old length, the view would still begin with "ab".
  ASSERT_TRUE(line.append("z", 1));
  EXPECT_EQ(line.view(), "z");
  EXPECT_EQ(line.failure(), checker::LineBuffer::Failure::none);
}

}  // namespace
