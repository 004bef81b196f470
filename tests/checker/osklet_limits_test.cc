// osklet at the edges of its 32-bit numbers, fed through a pipe by a
// writer thread: more than 2147483647 lines, and lines of 2147483647 and
// 2147483648 bytes. Gigabytes each, so these carry the label "slow".

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>

#include "tests/support/subprocess.h"

namespace {

using subprocess::Child;
using subprocess::write_repeated;

constexpr std::int64_t kMax32 = 2147483647;

bool write_text(int fd, const std::string& text) {
  return write(fd, text.data(), text.size()) ==
         static_cast<ssize_t>(text.size());
}

// Lines 2147483647 to 2147483649 have one fault each: the numbers must
// run on past the largest 32-bit value without wrapping.
TEST(OskletLimits, NumbersLinesPastTheLargest32BitValue) {
  Child child({{"osklet"}, OSKLET_PATH});
  std::thread writer([&] {
    if (write_repeated(child.in(), '\n', kMax32 - 1))
      write_text(child.in(), "a  b\na\tb\n  x");
    child.close_in();
  });
  const subprocess::Result r = child.finish();
  writer.join();
  EXPECT_EQ(r.out,
            "-:2147483647:3:double spaces\n"
            "-:2147483648:2:tab(s) not at the beginning of line\n"
            "-:2147483649:2:double spaces\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

// A line of 2147483647 bytes is held and checked to its last column; one
// byte more cannot be held: what was found is written out, then the
// reason, status 2.
TEST(OskletLimits, ALineMayHoldUpTo2147483647Bytes) {
  Child child({{"osklet"}, OSKLET_PATH});
  std::thread writer([&] {
    if (write_repeated(child.in(), 'x', kMax32 - 2) &&
        write_text(child.in(), "  \n"))
      write_repeated(child.in(), 'y', kMax32 + 1);
    child.close_in();
  });
  const subprocess::Result r = child.finish();
  writer.join();
  EXPECT_EQ(r.out, "-:1:2147483647:double spaces\n");
  EXPECT_EQ(r.err, "osklet: line 2 is longer than 2147483647 bytes\n");
  EXPECT_EQ(r.status, 2);
}

}  // namespace
