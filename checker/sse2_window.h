// Sixteen columns in an SSE2 register: the window of every x86-64
// processor, and of the 32-bit builds made with SSE2. The interface is
// WordWindow's (column_marks.h).
#pragma once

#ifdef __SSE2__

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

#include "checker/column_marks.h"

namespace checker {

struct Sse2Window {
  using Mask = std::uint32_t;
  static constexpr std::size_t kWidth = 16;
  static constexpr int kBitsPerColumn = 1;

  // The marks of the columns at at[0] .. at[15]; reads at[-1] .. at[15].
  static ColumnMarks<Mask> marks(const unsigned char* at) {
    const __m128i cur = load(at);
    const __m128i prev = load(at - 1);
    const __m128i tab = _mm_set1_epi8('\t');
    const __m128i space = _mm_set1_epi8(' ');
    const __m128i hyphen = _mm_set1_epi8('-');
    return {bits(_mm_andnot_si128(_mm_cmpeq_epi8(prev, tab),
                                  _mm_cmpeq_epi8(cur, tab))),
            bits(_mm_and_si128(_mm_cmpeq_epi8(prev, space),
                               _mm_cmpeq_epi8(cur, space))),
            bits(_mm_and_si128(_mm_cmpeq_epi8(prev, hyphen),
                               _mm_cmpeq_epi8(cur, hyphen)))};
  }

  // Stretches of input are taken 64 bytes at a time: one test for the
  // lot is what most of them need.
  using BlockMask = std::uint64_t;
  static constexpr std::size_t kBlockWidth = 64;

  // The block marks of at[0] .. at[63]; reads at[-1] .. at[63].
  static BlockMarks<BlockMask> block_marks(const unsigned char* at) {
    // Written out four times: a loop here is not always unrolled.
    const BlockMarks<Mask> a = block_marks_16(at);
    const BlockMarks<Mask> b = block_marks_16(at + 16);
    const BlockMarks<Mask> c = block_marks_16(at + 32);
    const BlockMarks<Mask> d = block_marks_16(at + 48);
    return {join(a.line_feeds, b.line_feeds, c.line_feeds, d.line_feeds),
            join(a.faults, b.faults, c.faults, d.faults)};
  }

  // WordWindow::quiet_run. The line feeds are counted in the bytes of a
  // register, four at most in each per window, and summed every 63
  // windows and at the end.
  static std::size_t quiet_run(const unsigned char* text, std::size_t first,
                               std::size_t size, std::int64_t& lines) {
    const __m128i lf = _mm_set1_epi8('\n');
    __m128i feeds = _mm_setzero_si128();
    int windows = 0;
    for (; first + kBlockWidth <= size; first += kBlockWidth) {
      const unsigned char* at = text + first;
      __m128i faults = fault_bytes(at);
      faults = _mm_or_si128(faults, fault_bytes(at + 16));
      faults = _mm_or_si128(faults, fault_bytes(at + 32));
      faults = _mm_or_si128(faults, fault_bytes(at + 48));
      if (_mm_movemask_epi8(faults) != 0)
        break;
      for (int i = 0; i < 64; i += 16)
        feeds = _mm_sub_epi8(feeds, _mm_cmpeq_epi8(load(at + i), lf));
      if (++windows == 63) {
        lines += sum(feeds);
        feeds = _mm_setzero_si128();
        windows = 0;
      }
    }
    lines += sum(feeds);
    return first;
  }

 private:
  static __m128i load(const unsigned char* at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  }

  static BlockMarks<Mask> block_marks_16(const unsigned char* at) {
    return {bits(_mm_cmpeq_epi8(load(at), _mm_set1_epi8('\n'))),
            bits(fault_bytes(at))};
  }

  // 0xFF where at[0] .. at[15] is a tab after a byte that is neither a tab
  // nor a LF, or a space after a space.
  static __m128i fault_bytes(const unsigned char* at) {
    const __m128i cur = load(at);
    const __m128i prev = load(at - 1);
    // A tab after a tab, or a space after a space, repeats its byte.
    const __m128i repeated = _mm_cmpeq_epi8(cur, prev);
    const __m128i tabs = _mm_andnot_si128(
        _mm_or_si128(repeated, _mm_cmpeq_epi8(prev, _mm_set1_epi8('\n'))),
        _mm_cmpeq_epi8(cur, _mm_set1_epi8('\t')));
    const __m128i spaces =
        _mm_and_si128(repeated, _mm_cmpeq_epi8(cur, _mm_set1_epi8(' ')));
    return _mm_or_si128(tabs, spaces);
  }

  // The sum of the 16 byte counts.
  static int sum(__m128i counts) {
    const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
    return _mm_cvtsi128_si32(sums) +
           _mm_cvtsi128_si32(_mm_srli_si128(sums, 8));
  }

  static BlockMask join(Mask a, Mask b, Mask c, Mask d) {
    return BlockMask{a} | BlockMask{b} << 16 | BlockMask{c} << 32 |
           BlockMask{d} << 48;
  }

  static Mask bits(__m128i bytes) {
    return static_cast<Mask>(_mm_movemask_epi8(bytes));
  }
};

}  // namespace checker

#endif  // __SSE2__
