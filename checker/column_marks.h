// Where in a stretch of text the layout rules have something to look at.
// Most bytes of a source are letters, so the check tests many bytes at a
// time and looks at single ones only where a mark says so.
//
// A window is kWidth consecutive bytes of a line (kBlockWidth of a block of
// input); its marks tell, for each byte, what it and the byte before it
// are. Byte k of the window owns the kBitsPerColumn bits from bit
// k * kBitsPerColumn of each mask, and a mark sets one of them.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace checker {

template <class Mask>
struct ColumnMarks {
  Mask tab_starts;  // a tab whose previous byte is not a tab
  Mask spaces;      // a space after a space
  Mask hyphens;     // a hyphen after a hyphen
};

// Marks of a stretch of input that may hold several lines.
template <class Mask>
struct BlockMarks {
  Mask line_feeds;
  // A byte that may give a diagnostic: a tab after a byte that is neither
  // a tab nor a LF (a tab first on its line is fine), or a space after a
  // space. Comments are not looked at, so this is the rules' superset.
  Mask faults;
};

// Eight columns in a 64-bit word: works on every target.
struct WordWindow {
  using Mask = std::uint64_t;
  static constexpr std::size_t kWidth = 8;
  static constexpr int kBitsPerColumn = 8;

  // The marks of the columns at at[0] .. at[7]; reads at[-1] .. at[7].
  static ColumnMarks<Mask> marks(const unsigned char* at) {
    const Mask cur = load(at);
    const Mask prev = load(at - 1);
    return {equal_bytes(cur, '\t') & ~equal_bytes(prev, '\t'),
            equal_bytes(cur, ' ') & equal_bytes(prev, ' '),
            equal_bytes(cur, '-') & equal_bytes(prev, '-')};
  }

  using BlockMask = Mask;
  static constexpr std::size_t kBlockWidth = kWidth;

  // The block marks of at[0] .. at[7]; reads at[-1] .. at[7].
  static BlockMarks<BlockMask> block_marks(const unsigned char* at) {
    const Mask cur = load(at);
    const Mask prev = load(at - 1);
    const Mask tabs = equal_bytes(cur, '\t') & ~equal_bytes(prev, '\t') &
                      ~equal_bytes(prev, '\n');
    return {equal_bytes(cur, '\n'),
            tabs | (equal_bytes(cur, ' ') & equal_bytes(prev, ' '))};
  }

 private:
  static constexpr Mask kOnes = 0x0101010101010101u;
  static constexpr Mask kLow7 = 0x7F7F7F7F7F7F7F7Fu;
  static constexpr Mask kHigh = 0x8080808080808080u;

  // Byte k of the word is at[k], whatever the byte order.
  static Mask load(const unsigned char* at) {
    Mask word;
    std::memcpy(&word, at, sizeof word);
    if constexpr (std::endian::native == std::endian::big) {
      Mask swapped = 0;
      for (int i = 0; i < 8; ++i)
        swapped |= ((word >> (8 * i)) & 0xFF) << (8 * (7 - i));
      word = swapped;
    }
    return word;
  }

  // The high bit of every byte of `word` that equals `byte`, and no other
  // bit: no carry crosses from one byte to the next.
  static Mask equal_bytes(Mask word, unsigned char byte) {
    const Mask x = word ^ (kOnes * byte);
    return ~(((x & kLow7) + kLow7) | x) & kHigh;
  }
};

#ifdef __SSE2__
// Sixteen columns in an SSE2 register.
struct VectorWindow {
  using Mask = std::uint32_t;
  static constexpr std::size_t kWidth = 16;
  static constexpr int kBitsPerColumn = 1;

  // The marks of the columns at at[0] .. at[15]; reads at[-1] .. at[15].
  static ColumnMarks<Mask> marks(const unsigned char* at) {
    const __m128i cur = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i prev =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(at - 1));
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
    BlockMarks<BlockMask> marks{0, 0};
    for (int i = 0; i < 4; ++i) {
      const BlockMarks<Mask> part = block_marks_16(at + 16 * i);
      marks.line_feeds |= BlockMask{part.line_feeds} << (16 * i);
      marks.faults |= BlockMask{part.faults} << (16 * i);
    }
    return marks;
  }

 private:
  static BlockMarks<Mask> block_marks_16(const unsigned char* at) {
    const __m128i cur = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i prev =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(at - 1));
    const __m128i tab = _mm_set1_epi8('\t');
    const __m128i space = _mm_set1_epi8(' ');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i prev_tab_or_lf =
        _mm_or_si128(_mm_cmpeq_epi8(prev, tab), _mm_cmpeq_epi8(prev, lf));
    const __m128i tabs =
        _mm_andnot_si128(prev_tab_or_lf, _mm_cmpeq_epi8(cur, tab));
    const __m128i spaces = _mm_and_si128(_mm_cmpeq_epi8(prev, space),
                                         _mm_cmpeq_epi8(cur, space));
    return {bits(_mm_cmpeq_epi8(cur, lf)), bits(_mm_or_si128(tabs, spaces))};
  }

  static Mask bits(__m128i bytes) {
    return static_cast<Mask>(_mm_movemask_epi8(bytes));
  }
};

using FastWindow = VectorWindow;
#else
using FastWindow = WordWindow;
#endif

}  // namespace checker
