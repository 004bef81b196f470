// The layout rules over a stretch of text that may hold many lines, a
// window (column_marks.h) at a time, in one pass. Most windows have no tab
// or space mark: those are stepped over and only their line feeds counted.
// In any other the marks are taken line by line, split at its line feeds;
// where a line began before the window, what came of it so far (where it
// starts, whether a comment began) is looked up then, going back over it.
//
// A template over the window, so that the tests run every one of them, and
// over the output, so that the calls into osklet's are direct.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "checker/checker_state.h"
#include "checker/column_marks.h"
#include "checker/diagnostic_line.h"

namespace checker {

namespace scan_detail {

template <class Window, class Output>
class TextScan {
 public:
  using Mask = typename Window::Mask;
  static constexpr std::size_t kWidth = Window::kWidth;
  static constexpr int kBits = Window::kBitsPerColumn;

  // Checks text[0] .. text[end - 1], which begins a line; the last line may
  // lack its LF. Windows may read up to text[readable - 1].
  TextScan(CheckerState& state, const unsigned char* text, std::size_t end,
           std::size_t readable, Output& out)
      : state_(state), out_(out), text_(text), end_(end),
        readable_(readable) {}

  void run() {
    if (end_ == 0)
      return;
    // The first byte begins a line, so it is never tested: the first
    // window starts after it and has it as its previous byte. It may end an
    // empty line, though.
    if (text_[0] == '\n') {
      ++state_.line_number;
      line_start_ = 1;
    }
    known_line_ = state_.line_number;
    std::size_t at = 1;
    for (;;) {
      at = Window::quiet_run(text_, at, end_, state_.line_number,
                             [this](std::size_t w) { return in_comment(w); });
      if (at + kWidth > end_)
        break;
      // in_comment took the marks of the window where the run stopped.
      visit(at, at, ~Mask{0}, marks_);
      at += kWidth;
      // What a long line's lines wait for is a block's worth of text.
      if (lines_.has_value() && at - lines_from_ > kHeld)
        lines_.reset();
    }
    if (at >= end_)
      return;
    // The last bytes, fewer than a window.
    if (at + kWidth <= readable_) {
      visit(at, at, before(end_ - at), Window::marks(text_ + at));
    } else if (end_ >= kWidth + 1) {
      // A window that ends with the text, its bytes already seen dropped.
      const std::size_t last = end_ - kWidth;
      visit(last, at, from(at - last), Window::marks(text_ + last));
    } else {
      // Too short for a window of its own: a zero-filled copy stands in.
      unsigned char copy[2 * kWidth] = {};
      std::memcpy(copy, text_, end_);
      text_ = copy;
      readable_ = sizeof copy;
      visit(at, at, before(end_ - at), Window::marks(text_ + at));
    }
  }

 private:
  // The bits of a window's bytes from the k-th on, and before the k-th,
  // for k from 0 to kWidth.
  static Mask from(std::size_t k) {
    return k >= kWidth ? Mask{0} : ~Mask{0} << (k * kBits);
  }
  static Mask before(std::size_t k) { return ~from(k); }

  static std::size_t byte_of(int bit) {
    return static_cast<std::size_t>(bit / kBits);
  }

  static Mask highest(Mask x) { return Mask{1} << (std::bit_width(x) - 1); }

  // Whether the window at text[w], which has a mark, has only double
  // spaces, all on one line after a "--" that began a comment in this
  // window or the one before it. Nothing in it is reported, so it is
  // stepped over as a quiet window: a comment with double spaces in it,
  // common in clean text, costs no look back at where its line began. When
  // the comment began further back this says no, and the window is visited.
  bool in_comment(std::size_t w) {
    marks_ = Window::marks(text_ + w);
    const ColumnMarks<Mask>& m = marks_;
    if (m.tabs != 0 || w < kWidth + 1)
      return false;
    const Mask before_first = (m.spaces & (~m.spaces + 1)) - 1;
    const Mask through_last = (highest(m.spaces) << 1) - 1;
    if ((m.line_feeds & through_last & ~before_first) != 0)
      return false;
    const Mask feeds = m.line_feeds & before_first;
    if (feeds != 0)
      return (m.hyphens & before_first & ~((highest(feeds) << 1) - 1)) != 0;
    if ((m.hyphens & before_first) != 0)
      return true;
    const Mask back = Window::line_feeds(text_ + w - kWidth);
    return back != 0 && (Window::hyphens(text_ + w - kWidth) &
                         ~((highest(back) << 1) - 1)) != 0;
  }

  // The marked bytes of the window at text[w], whose marks are `marks`,
  // that `keep` holds, from text[start] on: the window's first byte, or a
  // later one where the window goes back over bytes already seen. The
  // lines are taken from one with a mark to the next, the line feeds
  // between them counted together.
  void visit(std::size_t w, std::size_t start, Mask keep,
             const ColumnMarks<Mask>& marks) {
    Mask events = (marks.tabs | marks.spaces) & keep;
    const Mask hyphens = marks.hyphens & keep;
    Mask feeds = marks.line_feeds & keep;
    bool known = known_ == start;
    const bool any = events != 0;
    while (events != 0) {
      // The line of the first mark left: from the last LF before it, or
      // from before the window.
      const Mask passed = feeds & ((events & (~events + 1)) - 1);
      Mask line = ~Mask{0};
      if (passed != 0) {
        const Mask last = highest(passed);
        new_line(w, last, passed);
        feeds ^= passed;
        line = ~((last << 1) - 1);
      } else if (!known) {
        catch_up(start);
      }
      known = true;
      // To its LF, if it ends in the window.
      line &= (feeds & (~feeds + 1)) - 1;
      report(w, events & line, hyphens & line, marks.tabs);
      events &= ~line;
    }
    if (feeds != 0) {
      // The window's last line begins after its last LF.
      const Mask last = highest(feeds);
      new_line(w, last, feeds);
      comment_ = (hyphens & ~((last << 1) - 1)) != 0;
      known = true;
    } else if (known && !any && hyphens != 0) {
      comment_ = true;
    }
    if (known) {
      known_ = w + kWidth;
      known_line_ = state_.line_number;
    }
  }

  // The line feeds `feeds` of the window at text[w] end lines; the line
  // after `last`, the last of them, begins.
  void new_line(std::size_t w, Mask last, Mask feeds) {
    state_.line_number += count_bits(feeds);
    line_start_ = w + byte_of(std::countr_zero(last)) + 1;
    comment_ = false;
  }

  // Where the line of text[at] starts and whether a comment began in it
  // before text[at], from what was known at text[known_]: windows were
  // stepped over since, counting their line feeds.
  void catch_up(std::size_t at) {
    if (known_line_ != state_.line_number) {
      line_start_ = last_feed_before(at) + 1;
      comment_ = false;
      known_ = line_start_;
    }
    if (!comment_)
      comment_ = any_hyphens(known_, at);
    known_ = at;
    known_line_ = state_.line_number;
  }

  // The last LF before text[at], which there is, after text[0].
  std::size_t last_feed_before(std::size_t at) const {
    std::size_t end = at;
    while (end > 1) {
      const std::size_t w = end >= kWidth + 1 ? end - kWidth : 1;
      const Mask feeds = Window::line_feeds(text_ + w) & before(end - w);
      if (feeds != 0)
        return w + byte_of(std::bit_width(feeds) - 1);
      end = w;
    }
    return 0;
  }

  // Whether a hyphen follows a hyphen in text[begin] .. text[end - 1].
  bool any_hyphens(std::size_t begin, std::size_t end) const {
    for (std::size_t w = begin; w < end; w += kWidth) {
      const std::size_t c = std::min(w, readable_ - kWidth);
      const Mask hyphens = Window::hyphens(text_ + c) & from(w - c) &
                           before(std::min(end - c, kWidth));
      if (hyphens != 0)
        return true;
    }
    return false;
  }

  // Reports the tab and space marks `events`, all of one line, of the
  // window at text[w]; a hyphen mark among `hyphens` begins a comment,
  // after which only tabs count. Not inlined into the scan, so that the
  // loop over the diagnostics has the registers to itself: 55 instructions
  // a diagnostic become 35 (callgrind, "dense" corpus).
  [[gnu::noinline]] void report(std::size_t w, Mask events, Mask hyphens,
                                Mask tabs) {
    // Double spaces count before the first hyphen mark, if any, unless a
    // comment began before.
    const Mask spaces_counted = comment_ ? 0 : (hyphens & (~hyphens + 1)) - 1;
    events &= tabs | spaces_counted;
    comment_ = comment_ || hyphens != 0;
    if (events == 0)
      return;
    if (lines_.has_value() && out_.head().line_number != state_.line_number)
      lines_->flush();
    line_detail::head_for(state_, out_);
    if (!lines_.has_value()) {
      lines_.emplace(out_);
      lines_from_ = w;
    }
    typename Output::Lines& lines = *lines_;
    const std::size_t base = w - line_start_ + 1;
    std::int32_t column = 0;
    do {
      const int bit = std::countr_zero(events);
      column = static_cast<std::int32_t>(base + byte_of(bit));
      if constexpr (kBits == 1) {
        // Double spaces at consecutive columns, as a run of spaces gives,
        // are made together.
        const int run = std::countr_one((events & ~tabs) >> bit);
        if (run > 1) {
          lines.put_spaces(column, run);
          column += run - 1;
          events = bit + run < static_cast<int>(kWidth)
                       ? events & (~Mask{0} << (bit + run))
                       : Mask{0};
          continue;
        }
      }
      events &= events - 1;
      lines.put(column, ((tabs >> bit) & 1) != 0);
    } while (events != 0);
    state_.column = column;
  }

  CheckerState& state_;
  Output& out_;
  const unsigned char* text_;
  const std::size_t end_;
  std::size_t readable_;
  // The line of text[known_]: where it starts, and whether a comment began
  // in it before text[known_]; state_.line_number was then known_line_.
  std::size_t known_ = 1;
  std::int64_t known_line_ = 0;
  std::size_t line_start_ = 0;
  bool comment_ = false;
  // The output of the lines reported so far, kept from the window at
  // text[lines_from_] on: for osklet's own, one output operation, during
  // which a signal waits. It ends with the scan, or once the scan has gone
  // kHeld bytes past where it began.
  static constexpr std::size_t kHeld = 4096;
  std::optional<typename Output::Lines> lines_;
  std::size_t lines_from_ = 0;
  // The marks of the window in_comment looked at last.
  ColumnMarks<Mask> marks_{};
};

// The bytes of the lines that end in text[0] .. text[size - 1], each with
// its LF: up to the last LF, looked for a window at a time.
template <class Window>
std::size_t whole_lines(const unsigned char* text, std::size_t size) {
  constexpr std::size_t kWidth = Window::kWidth;
  for (; size >= kWidth + 1; size -= kWidth) {
    const auto feeds = Window::line_feeds(text + size - kWidth);
    if (feeds != 0)
      return size - kWidth +
             static_cast<std::size_t>((std::bit_width(feeds) - 1) /
                                      Window::kBitsPerColumn) +
             1;
  }
  const std::string_view rest(reinterpret_cast<const char*>(text), size);
  const std::size_t lf = rest.rfind('\n');
  return lf == std::string_view::npos ? 0 : lf + 1;
}

}  // namespace scan_detail

// Applies the layout rules to `line`, one line without its LF, exactly as a
// walk over its columns would, comparing each byte with the one before it.
template <class Window, class Output>
void scan_line(CheckerState& state, std::string_view line, Output& out) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(line.data());
  scan_detail::TextScan<Window, Output>(state, bytes, line.size(),
                                        line.size(), out)
      .run();
}

// Checks every line of `text`, which begins a line, that ends in a LF in
// it, and returns their size, each line with its LF. state.line_number
// goes from the number of the first line to that of the line after them.
template <class Window, class Output>
std::size_t scan_whole_lines(CheckerState& state, std::string_view text,
                             Output& out) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t end =
      scan_detail::whole_lines<Window>(bytes, text.size());
  scan_detail::TextScan<Window, Output>(state, bytes, end, text.size(), out)
      .run();
  return end;
}

// scan_whole_lines on the window in use (window_choice.cc). osklet's own
// output has an overload of its own, as check_line has.
std::size_t check_whole_lines(CheckerState& state, std::string_view text,
                              DiagnosticOutput& out);
std::size_t check_whole_lines(CheckerState& state, std::string_view text,
                              FrameOutput& out);

}  // namespace checker
