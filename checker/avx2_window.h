// Thirty-two columns in an AVX2 register, for the x86 processors that have
// it. The interface is WordWindow's (column_marks.h). A build does not
// assume AVX2: these functions alone are compiled for it, and
// window_choice.cc calls them only where the processor has it.
// Everything that takes or gives a vector stays inside them, since a
// vector passed between code compiled with and without AVX2 would not be
// passed the same way.
#pragma once

#if defined(__x86_64__) || defined(__i386__)
#define CHECKER_HAVE_AVX2 1

#include <immintrin.h>

#include <bit>
#include <cstddef>
#include <cstdint>

#include "checker/column_marks.h"

// Compiles a function for processors with AVX2.
#define CHECKER_AVX2 [[gnu::target("avx2")]]

namespace checker {

struct Avx2Window {
  using Mask = std::uint64_t;
  static constexpr std::size_t kWidth = 64;
  static constexpr int kBitsPerColumn = 1;

  // The marks of at[0] .. at[63]; reads at[-1] .. at[63].
  CHECKER_AVX2 static ColumnMarks<Mask> marks(const unsigned char* at) {
    const ColumnMarks<std::uint32_t> low = marks_32(at);
    const ColumnMarks<std::uint32_t> high = marks_32(at + 32);
    return {join(low.line_feeds, high.line_feeds), join(low.tabs, high.tabs),
            join(low.spaces, high.spaces), join(low.hyphens, high.hyphens)};
  }

  CHECKER_AVX2 static Mask line_feeds(const unsigned char* at) {
    return join(bits(equal(load(at), '\n')), bits(equal(load(at + 32), '\n')));
  }
  CHECKER_AVX2 static Mask hyphens(const unsigned char* at) {
    return join(hyphens_32(at), hyphens_32(at + 32));
  }

  // WordWindow::quiet_run. The line feeds are counted in the bytes of a
  // register, two at most in each per window, over runs of up to 127
  // windows, then summed. They are counted where they are the previous
  // byte, whose test for a LF the tab rule needs anyway: one byte early,
  // which the sum puts right.
  template <class Spared>
  CHECKER_AVX2 static std::size_t quiet_run(const unsigned char* text,
                                            std::size_t first,
                                            std::size_t size,
                                            std::int64_t& lines,
                                            Spared spared) {
    const std::size_t start = first;
    if (size < kWidth)
      return first;
    // The windows from `at` to `last` are those that fit.
    const unsigned char* at = text + first;
    const unsigned char* const last = text + size - kWidth;
    while (at <= last) {
      const unsigned char* const run_last =
          last - at > std::ptrdiff_t{126 * kWidth} ? at + 126 * kWidth : last;
      __m256i feeds = _mm256_setzero_si256();
      for (; at <= run_last; at += kWidth) {
        const __m256i low_feeds = equal(load(at - 1), '\n');
        const __m256i high_feeds = equal(load(at + 31), '\n');
        const __m256i faults =
            _mm256_or_si256(fault_bytes(at, low_feeds),
                            fault_bytes(at + 32, high_feeds));
        if (!_mm256_testz_si256(faults, faults)) [[unlikely]] {
          if (!spared(static_cast<std::size_t>(at - text)))
            break;
        }
        feeds = _mm256_sub_epi8(_mm256_sub_epi8(feeds, low_feeds), high_feeds);
      }
      lines += sum(feeds);
      if (at <= run_last)
        break;
    }
    first = static_cast<std::size_t>(at - text);
    if (first != start)
      lines += (text[first - 1] == '\n') - (text[start - 1] == '\n');
    return first;
  }

 private:
  CHECKER_AVX2 static __m256i load(const unsigned char* at) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
  }

  CHECKER_AVX2 static __m256i equal(__m256i bytes, char byte) {
    return _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(byte));
  }

  CHECKER_AVX2 static std::uint32_t hyphens_32(const unsigned char* at) {
    return bits(
        _mm256_and_si256(equal(load(at), '-'), equal(load(at - 1), '-')));
  }

  CHECKER_AVX2 static ColumnMarks<std::uint32_t> marks_32(
      const unsigned char* at) {
    const __m256i cur = load(at);
    const __m256i prev = load(at - 1);
    // A tab after a tab, a space after a space and a hyphen after a hyphen
    // all repeat their byte.
    const __m256i repeated = _mm256_cmpeq_epi8(cur, prev);
    return {bits(equal(cur, '\n')),
            bits(_mm256_andnot_si256(
                _mm256_or_si256(repeated, equal(prev, '\n')),
                equal(cur, '\t'))),
            bits(_mm256_and_si256(repeated, equal(cur, ' '))),
            bits(_mm256_and_si256(repeated, equal(cur, '-')))};
  }

  // 0xFF where at[0] .. at[31] has a tab or a space mark, given where
  // at[-1] .. at[30] are LFs.
  CHECKER_AVX2 static __m256i fault_bytes(const unsigned char* at,
                                          __m256i prev_feeds) {
    const __m256i cur = load(at);
    // Where a byte repeats the one before it, only a space can be a fault;
    // elsewhere only a tab, and not one first on its line.
    const __m256i tabs = _mm256_andnot_si256(prev_feeds, equal(cur, '\t'));
    return _mm256_blendv_epi8(tabs, equal(cur, ' '),
                              _mm256_cmpeq_epi8(cur, load(at - 1)));
  }

  // The sum of the 32 byte counts.
  CHECKER_AVX2 static int sum(__m256i counts) {
    const __m256i sums = _mm256_sad_epu8(counts, _mm256_setzero_si256());
    const __m128i half = _mm_add_epi64(_mm256_castsi256_si128(sums),
                                       _mm256_extracti128_si256(sums, 1));
    return _mm_cvtsi128_si32(half) + _mm_cvtsi128_si32(_mm_srli_si128(half, 8));
  }

  static Mask join(std::uint32_t low, std::uint32_t high) {
    return Mask{low} | Mask{high} << 32;
  }

  CHECKER_AVX2 static std::uint32_t bits(__m256i bytes) {
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(bytes));
  }
};

}  // namespace checker

#endif  // x86
