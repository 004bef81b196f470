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

namespace quiet_detail {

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
  constexpr std::size_t kWidth = Window::kBlockWidth;
  if (size < kWidth + 1)
    return {};
  // The first byte begins a line, so it is never tested: the first window
  // starts after it and has it as its previous byte. It may end an empty
  // line, though.
  std::int64_t lines = text[0] == '\n' ? 1 : 0;
  std::size_t first = 1;
  while (first + kWidth <= size && Window::quiet_block(text + first, lines))
    first += kWidth;
  // What is left: a window with a fault, or the text's last bytes.
  std::size_t seen = first;  // every byte before it is quiet
  Mask keep = ~Mask{0};
  if (first + kWidth > size) {
    if (first == size)
      return {quiet_detail::whole_lines(text, size), lines};
    // The last window ends with the text and overlaps bytes already seen;
    // those are dropped.
    const std::size_t last = size - kWidth;
    keep = ~Mask{0} << ((first - last) * Window::kBitsPerColumn);
    first = last;
  }
  const BlockMarks<Mask> marks = Window::block_marks(text + first);
  const Mask faults = marks.faults & keep;
  // The window's quiet bytes: all of them, or those before its first fault.
  const Mask quiet_part =
      faults == 0 ? keep : keep & ((faults & (~faults + 1)) - 1);
  const Mask feeds = marks.line_feeds & quiet_part;
  lines += count_bits(feeds);
  if (feeds == 0)
    return {quiet_detail::whole_lines(text, seen), lines};
  const int last_feed = std::bit_width(feeds) - 1;
  const std::size_t end =
      first + static_cast<std::size_t>(last_feed / Window::kBitsPerColumn) + 1;
  return {end, lines};
}

// Steps over the quiet lines at the front of what the input holds, adding
// their number to state.line_number. Call it where a line begins.
void skip_quiet_lines(CheckerState& state, InputStream& input);

}  // namespace checker
