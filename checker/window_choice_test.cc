#include "checker/window_choice.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using checker::WindowKind;

// The checks run on the widest window there is, the word window is always
// there, and a test can pick each of them in turn.
TEST(WindowChoice, TheWidestUsableWindowIsInUse) {
  const auto usable = checker::usable_windows();
  ASSERT_FALSE(usable.empty());
  EXPECT_EQ(usable.front(), WindowKind::word);
  EXPECT_TRUE(std::is_sorted(usable.begin(), usable.end()));
  EXPECT_EQ(checker::window_in_use(), usable.back());
  for (const WindowKind kind : usable) {
    checker::use_window(kind);
    EXPECT_EQ(checker::window_in_use(), kind);
  }
  checker::use_window(usable.back());
#if defined(__x86_64__)
  // Every x86-64 processor has SSE2; this build has the AVX2 window too.
  EXPECT_GE(usable.size(), 2u);
  EXPECT_EQ(usable[1], WindowKind::sse2);
  if (__builtin_cpu_supports("avx2"))
    EXPECT_EQ(usable.back(), WindowKind::avx2);
  else
    EXPECT_NE(usable.back(), WindowKind::avx2);
#endif
}

}  // namespace
