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

#include <cstddef>
#include <cstdint>

#include "checker/column_marks.h"

// Compiles a function for processors with AVX2.
#define CHECKER_AVX2 [[gnu::target("avx2")]]

namespace checker {

struct Avx2Window {
  using Mask = std::uint32_t;
  static constexpr std::size_t kWidth = 32;
  static constexpr int kBitsPerColumn = 1;

  // The marks of the columns at at[0] .. at[31]; reads at[-1] .. at[31].
  CHECKER_AVX2 static ColumnMarks<Mask> marks(const unsigned char* at) {
    const __m256i cur = load(at);
    // A tab after a tab, a space after a space and a hyphen after a hyphen
    // all repeat their byte.
    const __m256i repeated = _mm256_cmpeq_epi8(cur, load(at - 1));
    return {bits(_mm256_andnot_si256(repeated, equal(cur, '\t'))),
            bits(_mm256_and_si256(repeated, equal(cur, ' '))),
            bits(_mm256_and_si256(repeated, equal(cur, '-')))};
  }

  using BlockMask = std::uint64_t;
  static constexpr std::size_t kBlockWidth = 64;

  // The block marks of at[0] .. at[63]; reads at[-1] .. at[63].
  CHECKER_AVX2 static BlockMarks<BlockMask> block_marks(
      const unsigned char* at) {
    const BlockMask lf_low = bits(equal(load(at), '\n'));
    const BlockMask lf_high = bits(equal(load(at + 32), '\n'));
    const BlockMask faults_low = bits(fault_bytes(at));
    const BlockMask faults_high = bits(fault_bytes(at + 32));
    return {lf_low | lf_high << 32, faults_low | faults_high << 32};
  }

  // WordWindow::quiet_run. The line feeds are counted in the bytes of a
  // register, two at most in each per window, and summed every 127
  // windows and at the end.
  CHECKER_AVX2 static std::size_t quiet_run(const unsigned char* text,
                                            std::size_t first,
                                            std::size_t size,
                                            std::int64_t& lines) {
    __m256i feeds = _mm256_setzero_si256();
    int windows = 0;
    for (; first + kBlockWidth <= size; first += kBlockWidth) {
      const unsigned char* at = text + first;
      const __m256i faults =
          _mm256_or_si256(fault_bytes(at), fault_bytes(at + 32));
      if (!_mm256_testz_si256(faults, faults))
        break;
      feeds = _mm256_sub_epi8(feeds, equal(load(at), '\n'));
      feeds = _mm256_sub_epi8(feeds, equal(load(at + 32), '\n'));
      if (++windows == 127) {
        lines += sum(feeds);
        feeds = _mm256_setzero_si256();
        windows = 0;
      }
    }
    lines += sum(feeds);
    return first;
  }

 private:
  CHECKER_AVX2 static __m256i load(const unsigned char* at) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
  }

  CHECKER_AVX2 static __m256i equal(__m256i bytes, char byte) {
    return _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(byte));
  }

  // 0xFF where at[0] .. at[31] is a tab after a byte that is neither a tab
  // nor a LF, or a space after a space.
  CHECKER_AVX2 static __m256i fault_bytes(const unsigned char* at) {
    const __m256i cur = load(at);
    const __m256i prev = load(at - 1);
    // Where a byte repeats the one before it, only a space can be a fault;
    // elsewhere only a tab, and not one first on its line.
    const __m256i tabs =
        _mm256_andnot_si256(equal(prev, '\n'), equal(cur, '\t'));
    return _mm256_blendv_epi8(tabs, equal(cur, ' '),
                              _mm256_cmpeq_epi8(cur, prev));
  }

  // The sum of the 32 byte counts.
  CHECKER_AVX2 static int sum(__m256i counts) {
    const __m256i sums = _mm256_sad_epu8(counts, _mm256_setzero_si256());
    const __m128i half = _mm_add_epi64(_mm256_castsi256_si128(sums),
                                       _mm256_extracti128_si256(sums, 1));
    return _mm_cvtsi128_si32(half) + _mm_cvtsi128_si32(_mm_srli_si128(half, 8));
  }

  CHECKER_AVX2 static Mask bits(__m256i bytes) {
    return static_cast<Mask>(_mm256_movemask_epi8(bytes));
  }
};

}  // namespace checker

#endif  // x86
