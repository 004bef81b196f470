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

// The number of bits set, without the library call that std::popcount
// becomes on targets that lack a popcount instruction (x86-64 as built by
// default).
template <class Mask>
int count_bits(Mask x) {
  constexpr Mask k55 = static_cast<Mask>(0x5555555555555555u);
  constexpr Mask k33 = static_cast<Mask>(0x3333333333333333u);
  constexpr Mask k0f = static_cast<Mask>(0x0F0F0F0F0F0F0F0Fu);
  constexpr Mask k01 = static_cast<Mask>(0x0101010101010101u);
  x = x - ((x >> 1) & k55);
  x = (x & k33) + ((x >> 2) & k33);
  x = (x + (x >> 4)) & k0f;
  return static_cast<int>(static_cast<Mask>(x * k01) >>
                          (8 * (sizeof(Mask) - 1)));
}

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

  // True when at[0] .. at[7] have no fault mark; then adds the line feeds
  // among them to `lines`.
  static bool quiet_block(const unsigned char* at, std::int64_t& lines) {
    const BlockMarks<BlockMask> marks = block_marks(at);
    if (marks.faults != 0)
      return false;
    lines += count_bits(marks.line_feeds);
    return true;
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

  // True when at[0] .. at[63] have no fault mark; then adds the line feeds
  // among them to `lines`. The common case, so it only tests the lot and
  // counts with vector sums.
  static bool quiet_block(const unsigned char* at, std::int64_t& lines) {
    const __m128i lf = _mm_set1_epi8('\n');
    __m128i faults = _mm_setzero_si128();
    __m128i feeds = _mm_setzero_si128();  // 0 to 4 in each byte
    for (int i = 0; i < 64; i += 16) {
      const __m128i cur =
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + i));
      faults = _mm_or_si128(faults, fault_bytes(cur, at + i));
      feeds = _mm_sub_epi8(feeds, _mm_cmpeq_epi8(cur, lf));
    }
    if (_mm_movemask_epi8(faults) != 0)
      return false;
    const __m128i sums = _mm_sad_epu8(feeds, _mm_setzero_si128());
    lines += _mm_cvtsi128_si32(sums) +
             _mm_cvtsi128_si32(_mm_srli_si128(sums, 8));
    return true;
  }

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

 private:
  static BlockMarks<Mask> block_marks_16(const unsigned char* at) {
    const __m128i cur = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    return {bits(_mm_cmpeq_epi8(cur, _mm_set1_epi8('\n'))),
            bits(fault_bytes(cur, at))};
  }

  // 0xFF where the byte `cur` holds of at[0] .. at[15] is a tab after a
  // byte that is neither a tab nor a LF, or a space after a space.
  static __m128i fault_bytes(__m128i cur, const unsigned char* at) {
    const __m128i prev =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(at - 1));
    // A tab after a tab, or a space after a space, repeats its byte.
    const __m128i repeated = _mm_cmpeq_epi8(cur, prev);
    const __m128i tabs = _mm_andnot_si128(
        _mm_or_si128(repeated, _mm_cmpeq_epi8(prev, _mm_set1_epi8('\n'))),
        _mm_cmpeq_epi8(cur, _mm_set1_epi8('\t')));
    const __m128i spaces =
        _mm_and_si128(repeated, _mm_cmpeq_epi8(cur, _mm_set1_epi8(' ')));
    return _mm_or_si128(tabs, spaces);
  }

  static BlockMask join(Mask a, Mask b, Mask c, Mask d) {
    return BlockMask{a} | BlockMask{b} << 16 | BlockMask{c} << 32 |
           BlockMask{d} << 48;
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
