// Byte offsets of a document's text as the protocol's positions, found in
// one walk forward: the diagnostics and the edits of a text are placed in
// one pass over it, however many share a line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "osklet-lsp/document.h"

namespace osklet_lsp {

class PositionWalk {
 public:
  PositionWalk(std::string_view text, Units units)
      : text_(text), units_(units), lines_(text) {}

  // Where the byte at `at` is (the text's size is its end). Offsets come
  // in order, and none is inside a multibyte sequence.
  Position place(std::size_t at);

 private:
  std::string_view text_;
  Units units_;
  LineWalk lines_;
  std::size_t counted_to_ = 0;  // the line's units are counted to here
  std::uint64_t counted_ = 0;
};

}  // namespace osklet_lsp
