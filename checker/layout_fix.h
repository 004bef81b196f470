// The fix of the layout faults: which runs of tabs and spaces are
// rewritten, into what, and which faults are left. The faults are the
// checker's own (check_line), so the fix never decides what a fault is; it
// decides only what becomes of the run that holds one.
//
// A run is a longest stretch of tabs and spaces outside literals
// (literal_lexer.h). A run holding a fault becomes:
// - at the start of a line with more on it: the fewest tabs that reach its
//   width;
// - at the end of its line, or the whole of a line: nothing;
// - in a comment, between two other bytes: as many spaces as its width;
// - anywhere else between two other bytes: one space.
// Widths count characters (every byte but a UTF-8 continuation byte is a
// column) with a tab to the next multiple of the tab width, from the start
// of the line as it was. Every other run, and every byte but the runs'
// tabs and spaces, stays: a run between two bytes never goes, so no words
// join and no "--" is made or broken. The faults inside literals are left,
// and so are those of the run right after a byte-order mark that begins
// the text (the checker counts the mark's bytes as columns, so even tabs
// would be faults there).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "checker/diagnostic_output.h"
#include "checker/line_range.h"
#include "checker/literal_lexer.h"

namespace checker {

using Fault = DiagnosticOutput::Fault;

struct FixSettings {
  static constexpr int kLeastTabWidth = 1;
  static constexpr int kMostTabWidth = 16;
  int tab_width = 4;
};

// A run that the fix rewrites: bytes begin .. end - 1 of its line become
// `count` copies of `fill` (a tab or a space); a count of 0 removes them.
struct RunFix {
  std::size_t begin;
  std::size_t end;
  char fill;
  std::size_t count;
};

// The fix of a line built fault by fault, as the checker finds them in
// order: what becomes of each, with nothing kept for it, so that a line of
// millions of faults costs no memory for them.
class LineFixBuilder {
 public:
  // `line` (without its line end), whose lexis is `lexis`; `first_of_text`
  // tells that it is the first line of the text, which may begin with a
  // byte-order mark. Both must outlive the builder.
  LineFixBuilder(std::string_view line, const LineLexis& lexis,
                 const FixSettings& settings, bool first_of_text);

  struct Step {
    enum class What {
      begins_run,  // the first fault of `run`
      in_run,      // in the run of the fault before
      left,        // left, at left_column in the fixed line
    };
    What what = What::left;
    RunFix run{};
    std::int32_t left_column = 0;
  };
  // The line's next fault.
  Step add(const Fault& fault);

 private:
  // The columns of the line as the fix counts widths, walked forward:
  // every byte but a UTF-8 continuation byte is one, a tab goes to the next
  // tab stop.
  class Columns {
   public:
    Columns(std::string_view line, int tab_width)
        : line_(line), tab_width_(static_cast<std::size_t>(tab_width)) {}
    // The columns that bytes 0 .. at - 1 take; `at` never goes back.
    std::size_t before(std::size_t at);

   private:
    std::string_view line_;
    std::size_t tab_width_;
    std::size_t at_ = 0;
    std::size_t column_ = 0;
  };

  std::string_view line_;
  const LineLexis& lexis_;
  std::size_t width_;
  bool after_mark_;
  Columns columns_;
  // The run of the last fault that was not in a literal, and whether it is
  // left as it is.
  std::size_t run_begin_ = 0;
  std::size_t run_end_ = 0;
  bool run_left_ = false;
  // What the runs rewritten so far add to the line's length.
  std::int64_t shift_ = 0;
  std::size_t next_literal_ = 0;  // the first that does not end before
};

// A run rewritten, in a whole text.
struct TextRun {
  std::size_t offset;  // of its first byte in the text
  std::size_t length;
  char fill;
  std::size_t count;
  std::int64_t line_number;
  std::int32_t column;  // of its first byte, from 1, in the line as it was
  // The column of its first fault and how many it holds, as the checker
  // reports them.
  std::int32_t first_fault_column;
  std::size_t faults;

  std::string replacement() const { return std::string(count, fill); }
};

// The fix of a whole text.
struct TextFix {
  std::vector<TextRun> runs;  // in order
  // The faults left, where they stand in the fixed text.
  std::vector<Fault> left;
  // How many faults the runs held.
  std::size_t fixed = 0;
  // The text is fixed up to here: a Ctrl-Z ends the part that is fixed.
  std::size_t fixed_part = 0;
};

// The fix of `text`: its lines as a file's (LF, or CR LF, ends each; a
// Ctrl-Z ends the part that is checked and fixed), the lines of
// `untouched`, in order, left as they are and their faults counted for
// nothing.
TextFix fix_text(std::string_view text, const FixSettings& settings,
                 std::span<const LineRange> untouched = {});

// `text` with the runs of `fix` rewritten; or that into `into`, whose
// memory is kept for the next.
std::string fixed_text(std::string_view text, const TextFix& fix);
void fixed_text(std::string_view text, const TextFix& fix, std::string& into);

// Appends text[begin .. end - 1] to `into` with `runs`, which lie within
// it, in order, rewritten: a stretch of the fixed text, such as one line.
void append_fixed(std::string& into, std::string_view text, std::size_t begin,
                  std::size_t end, std::span<const TextRun> runs);

}  // namespace checker
