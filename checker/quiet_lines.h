// Whole lines that cannot give a diagnostic, found a block at a time. Most
// lines of a source have nothing to report; the driver counts them and
// steps over them instead of reading and checking each one.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "checker/checker_state.h"
#include "checker/column_marks.h"
#include "checker/input_stream.h"

namespace checker {

struct QuietLines {
  std::size_t size = 0;       // bytes, each line with its LF
  std::int64_t lines = 0;
};

// The whole lines at the start of the `size` bytes at `text`, which begin a
// line, that have neither a tab after a byte other than a tab or a LF nor
// two spaces in a row: the lines check_line would write nothing for. Reads
// only text[0] .. text[size - 1]; a text shorter than a window and one
// more byte is left alone.
namespace quiet_detail {

// The number of bits set. std::popcount is a library call on targets
// without a popcount instruction (x86-64 as built by default), and this
// runs once per window.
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

// The bytes of the lines that end at or before `end`.
inline std::size_t whole_lines(const unsigned char* text, std::size_t end) {
  const std::string_view seen(reinterpret_cast<const char*>(text), end);
  const std::size_t lf = seen.rfind('\n');
  return lf == std::string_view::npos ? 0 : lf + 1;
}

}  // namespace quiet_detail

// The whole lines at the start of the `size` bytes at `text`, which begin a
// line, that have neither a tab after a byte other than a tab or a LF nor
// two spaces in a row: the lines check_line would write nothing for. Reads
// only text[0] .. text[size - 1]; a text shorter than a window and one
// more byte is left alone.
template <class Window>
QuietLines quiet_lines(const unsigned char* text, std::size_t size) {
  using Mask = typename Window::BlockMask;
  using quiet_detail::count_bits;
  constexpr std::size_t kWidth = Window::kBlockWidth;
  QuietLines quiet;
  if (size < kWidth + 1)
    return quiet;
  // The first byte begins a line, so it is never tested: the first window
  // starts after it and has it as its previous byte. It may end an empty
  // line, though.
  std::int64_t lines = text[0] == '\n' ? 1 : 0;
  std::size_t first = 1;
  Mask keep = ~Mask{0};
  for (;;) {
    const BlockMarks<Mask> marks = Window::block_marks(text + first);
    const Mask faults = marks.faults & keep;
    if (faults != 0) {
      const int bit = std::countr_zero(faults);
      const Mask before = (Mask{1} << bit) - 1;
      lines += count_bits(marks.line_feeds & keep & before);
      const std::size_t at =
          first + static_cast<std::size_t>(bit / Window::kBitsPerColumn);
      return {quiet_detail::whole_lines(text, at), lines};
    }
    lines += count_bits(marks.line_feeds & keep);
    if (first + kWidth == size)
      return {quiet_detail::whole_lines(text, size), lines};
    if (first + 2 * kWidth <= size) {
      first += kWidth;
    } else {
      // The last window ends with the text and overlaps bytes already
      // seen; those are dropped.
      const std::size_t last = size - kWidth;
      keep = ~Mask{0} << ((first + kWidth - last) * Window::kBitsPerColumn);
      first = last;
    }
  }
}

// Steps over the quiet lines at the front of what the input holds, adding
// their number to state.line_number. Call it where a line begins.
void skip_quiet_lines(CheckerState& state, InputStream& input);

}  // namespace checker
