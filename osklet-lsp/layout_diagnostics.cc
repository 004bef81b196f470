#include "osklet-lsp/layout_diagnostics.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "checker/check_stream.h"
#include "checker/fault_list.h"
#include "checker/source_switches.h"
#include "checker/text_line.h"
#include "osklet-lsp/position_walk.h"

namespace osklet_lsp {

namespace {

// From the checker's lines (ended by LF alone) and columns to byte
// offsets, walked once in the order of the faults.
class CheckerLines {
 public:
  explicit CheckerLines(std::string_view text) : text_(text) {}

  // The byte offset of column `column` of the checker's line `line`; the
  // lines come in order.
  std::size_t offset(std::int64_t line, std::int32_t column) {
    // The checker reports no line the text does not have.
    for (; line_ < line; ++line_)
      start_ = checker::text_line(text_, start_).next;
    return start_ + static_cast<std::size_t>(column) - 1;
  }

 private:
  std::string_view text_;
  std::int64_t line_ = 1;
  std::size_t start_ = 0;
};

}  // namespace

std::vector<LayoutDiagnostic> layout_diagnostics(std::string_view text,
                                                 Units units) {
  // The text as a file the checker reads.
  checker::TextSource memory{text};
  checker::InputStream input(false, memory.source());
  checker::LineBuffer line;
  checker::FaultList faults;
  // The lines that switches in the text turn off publish nothing; the
  // checked text ends at a Ctrl-Z.
  const checker::SwitchedLines switched =
      checker::find_switches(checker::checked_part(text));
  if (!switched.empty())
    faults.set_filter(&switched);
  checker::CheckerState state;
  // A text in memory cannot fail to be read; a line that cannot be held
  // leaves nothing to publish.
  if (!line.create() ||
      checker::check_stream(state, input, line, faults).reason !=
          checker::StreamEnd::Reason::end_of_input)
    throw std::bad_alloc();

  std::vector<LayoutDiagnostic> out;
  out.reserve(faults.faults().size());
  CheckerLines lines(text);
  PositionWalk positions(text, units);
  for (const checker::FaultList::Fault& f : faults.faults()) {
    const std::size_t at = lines.offset(f.line_number, f.column);
    std::size_t width = 1;
    if (f.tab)
      while (at + width < text.size() && text[at + width] == '\t')
        ++width;
    // Both ends are at a tab or a space, never inside a character.
    const Position start = positions.place(at);
    out.push_back({start, {start.line, start.character + width}, f.tab, at});
  }
  return out;
}

}  // namespace osklet_lsp
