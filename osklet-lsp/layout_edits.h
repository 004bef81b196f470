// The layout fix of a document's text as the protocol's edits: one for each
// run of tabs and spaces that the fix rewrites, exactly as osklet-files
// fixes the same bytes in a file, but for the run right after a byte-order
// mark that begins the text. Editors drop the mark, so for them that run
// begins the line, and it is fixed as the start of a line is. The lines
// that switches in the source turn off get no edit.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "checker/layout_fix.h"
#include "osklet-lsp/document.h"

namespace osklet_lsp {

struct LayoutEdit {
  std::size_t offset;  // of the run's first byte in the text
  std::size_t length;  // of the run
  Position start;
  Position end;
  std::string new_text;
};

// The edits that fix `text`, in order, none overlapping: applied, they
// give the fixed text.
std::vector<LayoutEdit> layout_edits(std::string_view text, Units units,
                                     const checker::FixSettings& settings);

}  // namespace osklet_lsp
