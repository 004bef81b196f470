#include "osklet-lsp/layout_edits.h"

#include "checker/source_switches.h"
#include "checker/text_line.h"
#include "checker/text_units.h"
#include "osklet-lsp/position_walk.h"

namespace osklet_lsp {

std::vector<LayoutEdit> layout_edits(std::string_view text, Units units,
                                     const checker::FixSettings& settings) {
  // The fix of the text as the editor holds it, without the mark: the
  // faults and widths of the first line as it shows them.
  const std::size_t skipped =
      text.starts_with(checker::kByteOrderMark) ? checker::kByteOrderMark.size()
                                              : 0;
  // The lines that switches in the source turn off stay as they are.
  const std::string_view part = text.substr(skipped);
  const std::vector<checker::LineRange> untouched =
      checker::find_switches(checker::checked_part(part)).ranges();
  const checker::TextFix fix = checker::fix_text(part, settings, untouched);
  std::vector<LayoutEdit> edits;
  edits.reserve(fix.runs.size());
  PositionWalk positions(text, units);
  for (const checker::TextRun& run : fix.runs) {
    const std::size_t offset = skipped + run.offset;
    const Position start = positions.place(offset);
    const Position end = positions.place(offset + run.length);
    edits.push_back({offset, run.length, start, end, run.replacement()});
  }
  return edits;
}

}  // namespace osklet_lsp
