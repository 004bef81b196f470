// Sixty-four columns in four SSE2 registers: the window of every x86-64
// processor, and of the 32-bit builds made with SSE2. The interface is
// WordWindow's (column_marks.h).
#pragma once

#ifdef __SSE2__

#include <emmintrin.h>

#include <bit>
#include <cstddef>
#include <cstdint>

#include "checker/column_marks.h"

namespace checker {

struct Sse2Window {
  using Mask = std::uint64_t;
  static constexpr std::size_t kWidth = 64;
  static constexpr int kBitsPerColumn = 1;

  // The marks of at[0] .. at[63]; reads at[-1] .. at[63].
  static ColumnMarks<Mask> marks(const unsigned char* at) {
    // Written out four times: a loop here is not always unrolled.
    const ColumnMarks<std::uint32_t> a = marks_16(at);
    const ColumnMarks<std::uint32_t> b = marks_16(at + 16);
    const ColumnMarks<std::uint32_t> c = marks_16(at + 32);
    const ColumnMarks<std::uint32_t> d = marks_16(at + 48);
    return {join(a.line_feeds, b.line_feeds, c.line_feeds, d.line_feeds),
            join(a.tabs, b.tabs, c.tabs, d.tabs),
            join(a.spaces, b.spaces, c.spaces, d.spaces),
            join(a.hyphens, b.hyphens, c.hyphens, d.hyphens)};
  }

  static Mask line_feeds(const unsigned char* at) {
    return join(bits(equal(load(at), '\n')), bits(equal(load(at + 16), '\n')),
                bits(equal(load(at + 32), '\n')),
                bits(equal(load(at + 48), '\n')));
  }
  static Mask hyphens(const unsigned char* at) {
    return join(hyphens_16(at), hyphens_16(at + 16), hyphens_16(at + 32),
                hyphens_16(at + 48));
  }

  // WordWindow::quiet_run. The line feeds are counted in the bytes of a
  // register, four at most in each per window, and summed every 63
  // windows and at the end. They are counted where they are the previous
  // byte, whose test for a LF the tab rule needs anyway: one byte early,
  // which the sum puts right.
  template <class Spared>
  static std::size_t quiet_run(const unsigned char* text, std::size_t first,
                               std::size_t size, std::int64_t& lines,
                               Spared spared) {
    const std::size_t start = first;
    __m128i feeds = _mm_setzero_si128();
    int windows = 0;
    for (; first + kWidth <= size; first += kWidth) {
      const unsigned char* at = text + first;
      __m128i faults = _mm_setzero_si128();
      __m128i window_feeds = _mm_setzero_si128();
      for (int i = 0; i < 64; i += 16) {
        const __m128i prev_feeds = equal(load(at + i - 1), '\n');
        faults = _mm_or_si128(faults, fault_bytes(at + i, prev_feeds));
        window_feeds = _mm_sub_epi8(window_feeds, prev_feeds);
      }
      if (_mm_movemask_epi8(faults) != 0 && !spared(first))
        break;
      feeds = _mm_add_epi8(feeds, window_feeds);
      if (++windows == 63) {
        lines += sum(feeds);
        feeds = _mm_setzero_si128();
        windows = 0;
      }
    }
    lines += sum(feeds);
    if (first != start)
      lines += (text[first - 1] == '\n') - (text[start - 1] == '\n');
    return first;
  }

 private:
  static __m128i load(const unsigned char* at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  }

  static __m128i equal(__m128i bytes, char byte) {
    return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(byte));
  }

  static std::uint32_t hyphens_16(const unsigned char* at) {
    return bits(_mm_and_si128(equal(load(at), '-'), equal(load(at - 1), '-')));
  }

  static ColumnMarks<std::uint32_t> marks_16(const unsigned char* at) {
    const __m128i cur = load(at);
    const __m128i prev = load(at - 1);
    // A tab after a tab, a space after a space and a hyphen after a hyphen
    // all repeat their byte.
    const __m128i repeated = _mm_cmpeq_epi8(cur, prev);
    return {bits(equal(cur, '\n')),
            bits(_mm_andnot_si128(_mm_or_si128(repeated, equal(prev, '\n')),
                                  equal(cur, '\t'))),
            bits(_mm_and_si128(repeated, equal(cur, ' '))),
            bits(_mm_and_si128(repeated, equal(cur, '-')))};
  }

  // 0xFF where at[0] .. at[15] has a tab or a space mark, given where
  // at[-1] .. at[14] are LFs.
  static __m128i fault_bytes(const unsigned char* at, __m128i prev_feeds) {
    const __m128i cur = load(at);
    const __m128i repeated = _mm_cmpeq_epi8(cur, load(at - 1));
    const __m128i tabs = _mm_andnot_si128(_mm_or_si128(repeated, prev_feeds),
                                          equal(cur, '\t'));
    return _mm_or_si128(tabs, _mm_and_si128(repeated, equal(cur, ' ')));
  }

  // The sum of the 16 byte counts.
  static int sum(__m128i counts) {
    const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
    return _mm_cvtsi128_si32(sums) +
           _mm_cvtsi128_si32(_mm_srli_si128(sums, 8));
  }

  static Mask join(std::uint32_t a, std::uint32_t b, std::uint32_t c,
                   std::uint32_t d) {
    return Mask{a} | Mask{b} << 16 | Mask{c} << 32 | Mask{d} << 48;
  }

  static std::uint32_t bits(__m128i bytes) {
    return static_cast<std::uint32_t>(_mm_movemask_epi8(bytes));
  }
};

}  // namespace checker

#endif  // __SSE2__
