#include "osklet-lsp/position_walk.h"

namespace osklet_lsp {

Position PositionWalk::place(std::size_t at) {
  lines_.to_offset(at);
  if (counted_to_ < lines_.start()) {
    counted_to_ = lines_.start();
    counted_ = 0;
  }
  // From the last offset of the line on: a long line with many faults is
  // counted once.
  counted_ += checker::count_units(
      text_.substr(counted_to_, at - counted_to_), units_);
  counted_to_ = at;
  return {lines_.line(), counted_};
}

}  // namespace osklet_lsp
