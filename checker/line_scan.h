// check_line's walk over a line, a window of columns at a time. It is a
// template over the window so that the tests run the portable word window
// and the vector windows alike.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "checker/checker_state.h"
#include "checker/column_marks.h"
#include "checker/diagnostic_line.h"

namespace checker {

namespace scan_detail {

template <class Window, class Output>
class LineScan {
 public:
  using Mask = typename Window::Mask;

  LineScan(CheckerState& state, Output& out)
      : state_(state), out_(out) {}

  // Acts on the marked columns of the window whose first column is the
  // 0-based position `first`, keeping only the columns that `keep` holds.
  void visit(const unsigned char* at, std::size_t first, Mask keep) {
    const ColumnMarks<Mask> marks = Window::marks(at);
    Mask spaces = 0;
    if (!comment_seen_) {
      spaces = marks.spaces & keep;
      const Mask hyphens = marks.hyphens & keep;
      if (hyphens != 0) {
        // A comment begins: from there on only tabs count.
        comment_seen_ = true;
        spaces &= (hyphens & (~hyphens + 1)) - 1;
      }
    }
    const Mask tabs = marks.tab_starts & keep;
    Mask events = tabs | spaces;
    if (events == 0)
      return;
    line_detail::head_for(state_, out_);
    typename Output::Lines lines(out_);
    do {
      const int bit = std::countr_zero(events);
      events &= events - 1;
      state_.column = static_cast<std::int32_t>(
          first + static_cast<std::size_t>(bit / Window::kBitsPerColumn) + 1);
      lines.put(state_.column, ((tabs >> bit) & 1) != 0);
    } while (events != 0);
  }

  // The columns from the k-th of a window on.
  static Mask from(std::size_t k) {
    return ~Mask{0} << (k * Window::kBitsPerColumn);
  }
  // The columns before the k-th of a window.
  static Mask before(std::size_t k) { return ~from(k); }

 private:
  CheckerState& state_;
  Output& out_;
  bool comment_seen_ = false;
};

}  // namespace scan_detail

// Applies the layout rules to `line` exactly as a walk over its columns
// would, comparing each byte with the one before it.
template <class Window, class Output>
void scan_line(CheckerState& state, std::string_view line, Output& out) {
  constexpr std::size_t kWidth = Window::kWidth;
  const auto* bytes = reinterpret_cast<const unsigned char*>(line.data());
  const std::size_t n = line.size();
  if (n < 2)
    return;  // the first column is never tested
  scan_detail::LineScan<Window, Output> scan(state, out);
  using Scan = scan_detail::LineScan<Window, Output>;

  if (n <= kWidth) {
    // Too short for a window of its own: a zero-filled copy, whose extra
    // bytes are dropped from the marks, stands in for it.
    unsigned char copy[2 * kWidth] = {};
    std::memcpy(copy, bytes, n);
    scan.visit(copy + 1, 1, Scan::before(n - 1));
    return;
  }
  // Position 0 is the first column; each window starts one byte after a
  // readable byte, which serves as the first column's previous byte.
  std::size_t first = 1;
  for (; first + kWidth <= n; first += kWidth)
    scan.visit(bytes + first, first, ~typename Scan::Mask{0});
  if (first < n) {
    // The last window ends at the line's end and overlaps columns already
    // seen; those are dropped.
    const std::size_t last = n - kWidth;
    scan.visit(bytes + last, last, Scan::from(first - last));
  }
}

}  // namespace checker
