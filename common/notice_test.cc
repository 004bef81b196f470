/*
 * Checks the notice's line structure and that its longest form fits the buffer.
 */
#include "common/notice.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

TEST(Notice, IsThreeLinesNamingTheSignal) {
  char buffer[frame::kNoticeCapacity];
  const std::string text(frame::format_notice(2, buffer));
  // Searching backwards from position 0 can match only at the start, so this tests a prefix.
  EXPECT_EQ(text.rfind("Received signal 2 (man signal).\n", 0), 0u);
  int lines = 0;
  for (char c : text)
    lines += c == '\n';
  EXPECT_EQ(lines, 3);
  EXPECT_EQ(text.back(), '\n');
}

TEST(Notice, FitsForEverySignalNumber) {
  char buffer[frame::kNoticeCapacity];
  EXPECT_EQ(std::string(frame::format_notice(21, buffer)).substr(0, 32),
            "Received signal 21 (man signal).");
  // No int prints longer than INT_MIN, so this bounds the notice for every other number.
  const std::string widest(frame::format_notice(INT_MIN, buffer));
  EXPECT_LE(widest.size(), frame::kNoticeCapacity);
  EXPECT_NE(widest.find("-2147483648"), std::string::npos);
}

}  // namespace
