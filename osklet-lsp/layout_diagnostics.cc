#include "osklet-lsp/layout_diagnostics.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <cstring>

#include "checker/check_stream.h"
#include "checker/fault_list.h"

namespace osklet_lsp {

namespace {

// The text as a file the checker reads.
struct Memory {
  std::string_view rest;

  static frame::ReadResult read(void* context, char* into,
                                std::size_t capacity) {
    Memory& m = *static_cast<Memory*>(context);
    const std::size_t n = std::min(capacity, m.rest.size());
    std::memcpy(into, m.rest.data(), n);
    m.rest.remove_prefix(n);
    return {n, 0};
  }
};

// Walks the text once, in the order of the faults: from the checker's lines
// (ended by LF alone) to the protocol's (also ended by each CR where the
// text has no LF), and from byte offsets to characters in the chosen units.
class Placer {
 public:
  Placer(std::string_view text, Units units)
      : text_(text), units_(units), lines_(text) {}

  // The byte offset of column `column` of the checker's line `line`; the
  // lines come in order.
  std::size_t offset(std::int64_t line, std::int32_t column) {
    while (checker_line_ < line) {
      const void* lf = std::memchr(text_.data() + checker_start_, '\n',
                                   text_.size() - checker_start_);
      // The checker reports no line the text does not have.
      checker_start_ =
          static_cast<std::size_t>(static_cast<const char*>(lf) -
                                   text_.data()) +
          1;
      ++checker_line_;
    }
    return checker_start_ + static_cast<std::size_t>(column) - 1;
  }

  // Where the byte at `at` is; offsets come in order.
  Position place(std::size_t at) {
    lines_.to_offset(at);
    if (counted_to_ < lines_.start()) {
      counted_to_ = lines_.start();
      counted_ = 0;
    }
    // From the last fault of the line on: a long line with many faults is
    // counted once. Both offsets are at a tab or a space, never inside a
    // multibyte sequence.
    counted_ += checker::count_units(
        text_.substr(counted_to_, at - counted_to_), units_);
    counted_to_ = at;
    return {lines_.line(), counted_};
  }

 private:
  std::string_view text_;
  Units units_;
  std::int64_t checker_line_ = 1;
  std::size_t checker_start_ = 0;
  LineWalk lines_;
  std::size_t counted_to_ = 0;  // the line's units are counted to here
  std::uint64_t counted_ = 0;
};

}  // namespace

std::vector<LayoutDiagnostic> layout_diagnostics(std::string_view text,
                                                 Units units) {
  Memory memory{text};
  checker::InputStream input(false, {Memory::read, &memory});
  checker::LineBuffer line;
  checker::FaultList faults;
  checker::CheckerState state;
  // A text in memory cannot fail to be read; a line that cannot be held
  // leaves nothing to publish.
  if (!line.create() ||
      checker::check_stream(state, input, line, faults).reason !=
          checker::StreamEnd::Reason::end_of_input)
    throw std::bad_alloc();

  std::vector<LayoutDiagnostic> out;
  out.reserve(faults.faults().size());
  Placer placer(text, units);
  for (const checker::FaultList::Fault& f : faults.faults()) {
    const std::size_t at = placer.offset(f.line_number, f.column);
    std::size_t width = 1;
    if (f.tab)
      while (at + width < text.size() && text[at + width] == '\t')
        ++width;
    const Position start = placer.place(at);
    out.push_back({start, {start.line, start.character + width}, f.tab});
  }
  return out;
}

}  // namespace osklet_lsp
