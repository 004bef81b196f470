#include "osklet-lsp/position_walk.h"

namespace osklet_lsp {

Position PositionWalk::place(std::size_t at) {
  if (line_end_ == kUnknown)
    line_end_ = line_end(text_, line_start_);
  while (line_end_ < at) {
    line_start_ = line_end_ + break_size(text_, line_end_);
    line_end_ = line_end(text_, line_start_);
    ++line_;
    counted_to_ = line_start_;
    counted_ = 0;
  }
  // From the last offset of the line on: a long line with many faults is
  // counted once.
  counted_ += checker::count_units(
      text_.substr(counted_to_, at - counted_to_), units_);
  counted_to_ = at;
  return {line_, counted_};
}

}  // namespace osklet_lsp
