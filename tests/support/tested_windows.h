// The windows (checker/column_marks.h) that the typed tests run: all that
// the build has. A processor without AVX2 skips that window's cases.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>

#include "checker/avx2_window.h"
#include "checker/column_marks.h"
#include "checker/sse2_window.h"
#include "checker/window_choice.h"

namespace tested_windows {

using All = ::testing::Types<checker::WordWindow
#ifdef __SSE2__
                             , checker::Sse2Window
#endif
#ifdef CHECKER_HAVE_AVX2
                             , checker::Avx2Window
#endif
                             >;

template <class Window>
constexpr checker::WindowKind kind() {
#ifdef __SSE2__
  if constexpr (std::is_same_v<Window, checker::Sse2Window>)
    return checker::WindowKind::sse2;
#endif
#ifdef CHECKER_HAVE_AVX2
  if constexpr (std::is_same_v<Window, checker::Avx2Window>)
    return checker::WindowKind::avx2;
#endif
  return checker::WindowKind::word;
}

inline bool usable(checker::WindowKind kind) {
  const auto usable = checker::usable_windows();
  return std::find(usable.begin(), usable.end(), kind) != usable.end();
}

// A typed test's fixture: skips the window where the processor lacks it.
template <class Window>
struct Test : ::testing::Test {
  void SetUp() override {
    if (!usable(kind<Window>()))
      GTEST_SKIP() << "this processor has no "
                   << checker::window_name(kind<Window>());
  }
};

}  // namespace tested_windows
