// The faults of a document's text as the protocol places them: exactly what
// osklet-files reports for the same bytes in a file (a Ctrl-Z ends them,
// CR LF is one line end, the lines that switches in comments turn off have
// none), each at the protocol's line and character.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "osklet-lsp/document.h"

namespace osklet_lsp {

struct LayoutDiagnostic {
  Position start;
  Position end;  // past the run of tabs, or the one space
  bool tab;      // the tab rule's; else the double-space rule's
  std::size_t offset;  // of its first byte in the text
};

std::vector<LayoutDiagnostic> layout_diagnostics(std::string_view text,
                                                 Units units);

}  // namespace osklet_lsp
