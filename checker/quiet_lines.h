// Whole lines that cannot give a diagnostic, found a block at a time. Most
// lines of a source have nothing to report; the driver counts them and
// steps over them instead of reading and checking each one.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "checker/column_marks.h"

namespace checker {

struct QuietLines {
  std::size_t size = 0;       // bytes, each line with its LF
  std::int64_t lines = 0;
  // No byte before this one can give a diagnostic; at or after `size`.
  // Where it is the text's size, the bytes after the quiet lines hold no
  // LF either.
  std::size_t fault = 0;
};

namespace quiet_detail {

// The bytes of the lines that end before text[end], the last LF looked for
// a window at a time.
template <class Window>
std::size_t whole_lines(const unsigned char* text, std::size_t end) {
  constexpr std::size_t kWidth = Window::kBlockWidth;
  for (; end >= kWidth + 1; end -= kWidth) {
    const auto feeds = Window::block_marks(text + end - kWidth).line_feeds;
    if (feeds != 0)
      return end - kWidth +
             static_cast<std::size_t>((std::bit_width(feeds) - 1) /
                                      Window::kBitsPerColumn) +
             1;
  }
  const std::string_view rest(reinterpret_cast<const char*>(text), end);
  const std::size_t lf = rest.rfind('\n');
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
  std::size_t first = Window::quiet_run(text, 1, size, lines);
  // What is left: a window with a fault, or the text's last bytes.
  const std::size_t seen = first;  // every byte before it is quiet
  Mask keep = ~Mask{0};
  if (first + kWidth > size) {
    if (first == size)
      return {quiet_detail::whole_lines<Window>(text, size), lines, size};
    // The last window ends with the text and overlaps bytes already seen;
    // those are dropped.
    const std::size_t last = size - kWidth;
    keep = ~Mask{0} << ((first - last) * Window::kBitsPerColumn);
    first = last;
  }
  const BlockMarks<Mask> marks = Window::block_marks(text + first);
  const Mask faults = marks.faults & keep;
  std::size_t fault = size;
  Mask quiet_part = keep;  // the window's bytes before its first fault
  if (faults != 0) {
    fault = first + static_cast<std::size_t>(std::countr_zero(faults) /
                                             Window::kBitsPerColumn);
    quiet_part &= (faults & (~faults + 1)) - 1;
  }
  const Mask feeds = marks.line_feeds & quiet_part;
  lines += count_bits(feeds);
  if (feeds == 0)
    return {quiet_detail::whole_lines<Window>(text, seen), lines, fault};
  const int last_feed = std::bit_width(feeds) - 1;
  const std::size_t end =
      first + static_cast<std::size_t>(last_feed / Window::kBitsPerColumn) + 1;
  return {end, lines, fault};
}

}  // namespace checker
