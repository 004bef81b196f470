// Where in a stretch of text the layout rules have something to look at.
// Most bytes of a source are letters, so the check tests many bytes at a
// time and looks at single ones only where a mark says so.
//
// A window is kWidth consecutive bytes of text, which may hold several
// lines; its marks tell, for each byte, what it and the byte before it
// are. Byte k of the window owns the kBitsPerColumn bits from bit
// k * kBitsPerColumn of each mask, and a mark sets one of them.
//
// Three windows share one interface: WordWindow here, which works on every
// target, and the vector windows of sse2_window.h and avx2_window.h. Each
// has marks(), two of them alone for looking back (line_feeds(),
// hyphens()) and quiet_run(), which text_scan.h uses; window_choice.h picks
// the one a check uses.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace checker {

template <class Mask>
struct ColumnMarks {
  Mask line_feeds;
  // A tab whose previous byte is neither a tab nor a LF: a tab that does
  // not begin its line, first of its run.
  Mask tabs;
  Mask spaces;   // a space after a space
  Mask hyphens;  // a hyphen after a hyphen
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

  // The marks of at[0] .. at[7]; reads at[-1] .. at[7].
  static ColumnMarks<Mask> marks(const unsigned char* at) {
    const Mask cur = load(at);
    const Mask prev = load(at - 1);
    return {equal_bytes(cur, '\n'),
            equal_bytes(cur, '\t') & ~equal_bytes(prev, '\t') &
                ~equal_bytes(prev, '\n'),
            equal_bytes(cur, ' ') & equal_bytes(prev, ' '),
            equal_bytes(cur, '-') & equal_bytes(prev, '-')};
  }

  static Mask line_feeds(const unsigned char* at) {
    return equal_bytes(load(at), '\n');
  }
  static Mask hyphens(const unsigned char* at) {
    return equal_bytes(load(at), '-') & equal_bytes(load(at - 1), '-');
  }

  // From text[first], steps over the windows that have neither a tab nor a
  // space mark, or whose marks `spared(w)` says are not reported (the
  // window at text[w]), while a whole one fits before text[size], adding
  // their line feeds to `lines`; returns where it stopped. Reads
  // text[first - 1] .. text[size - 1].
  template <class Spared>
  static std::size_t quiet_run(const unsigned char* text, std::size_t first,
                               std::size_t size, std::int64_t& lines,
                               Spared spared) {
    for (; first + kWidth <= size; first += kWidth) {
      const ColumnMarks<Mask> m = marks(text + first);
      if ((m.tabs | m.spaces) != 0 && !spared(first))
        break;
      lines += count_bits(m.line_feeds);
    }
    return first;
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

}  // namespace checker
