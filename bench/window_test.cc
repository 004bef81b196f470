// The window test of osklet's check by itself: each block stepped over with
// the widest window this processor runs, every window with a mark spared,
// so that nothing is looked up or reported. What it costs over reading is
// the least osklet's walk can cost.
#include <cstddef>
#include <cstdint>

#include "checker/avx2_window.h"
#include "checker/column_marks.h"
#include "checker/sse2_window.h"

namespace {

// The line feeds and the windows with a mark, summed: a test whose result
// went unused would be left out by the compiler.
template <class Window>
std::int64_t step_over(const unsigned char* text, std::size_t size) {
  std::int64_t lines = 0;
  std::int64_t marked = 0;
  Window::quiet_run(text, 1, size, lines, [&marked](std::size_t) {
    ++marked;
    return true;
  });
  return lines + marked;
}

#ifdef CHECKER_HAVE_AVX2
CHECKER_AVX2 [[gnu::flatten]] std::int64_t step_over_avx2(
    const unsigned char* text, std::size_t size) {
  return step_over<checker::Avx2Window>(text, size);
}
#endif

}  // namespace

// text[0] is the byte before the block, text[1] .. text[size - 1] the
// block; returns the line feeds of its whole windows and the number of
// them with a mark.
extern "C" long long window_test(const unsigned char* text, std::size_t size) {
#ifdef CHECKER_HAVE_AVX2
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2)
    return step_over_avx2(text, size);
#endif
#ifdef __SSE2__
  return step_over<checker::Sse2Window>(text, size);
#else
  return step_over<checker::WordWindow>(text, size);
#endif
}
