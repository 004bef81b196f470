// The switches in a source text that turn the check off where no rule can
// tell that a layout is meant (a usage text in a string, a table):
// - "-- osklet: ignore-line" as a line's comment: that line's faults are
//   dropped;
// - "-- osklet: off" and "-- osklet: on", each alone on its line but for
//   tabs and spaces: the faults of the lines from the one to the other,
//   both included, are dropped; an "off" without an "on" holds to the end.
// A switch is a comment as the literal lexer finds comments, so the same
// words in a manifest string switch nothing. Between "--", "osklet:" and
// the word any tabs and spaces may stand, and after the word nothing but
// them; any other text is an ordinary comment.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "checker/diagnostic_output.h"
#include "checker/line_range.h"
#include "checker/literal_lexer.h"

namespace checker {

enum class Switch { none, ignore_line, off, on };

// What every switch holds: a text without it has none.
inline constexpr std::string_view kSwitchWord = "osklet:";

// Where the first kSwitchWord at or after text[from] begins, or npos.
std::size_t find_switch_word(std::string_view text, std::size_t from = 0);

// The switch of `line` (without its line end), which the lexer read as
// `lexis`.
Switch line_switch(std::string_view line, const LineLexis& lexis);

// The lines that switches turn off: told the switches line by line in the
// order of the text, asked about any line at any time. A line after the
// last one told is off while an "off" is still open.
class SwitchedLines final : public LineFilter {
 public:
  using Range = LineRange;
  static constexpr std::int64_t kNoEnd = INT64_MAX;

  // Line `number`, from 1, later than any told before, has `s`.
  void add(std::int64_t number, Switch s);
  bool off(std::int64_t number) const override;
  // No switch turned anything off.
  bool empty() const { return ranges_.empty() && open_from_ == 0; }
  // The lines off, in order, none overlapping; an "off" still open ends at
  // kNoEnd. What the fix takes as the lines to leave untouched.
  std::vector<Range> ranges() const;

 private:
  std::vector<Range> ranges_;
  std::int64_t open_from_ = 0;  // the line of an "off" not yet closed
};

// The switches of a whole text, whose lines end at LF (a CR before it
// belongs to the line end). Costs one search where the text lacks
// kSwitchWord; else the lexer reads the lines up to the last that has it,
// passing over those without a quote.
SwitchedLines find_switches(std::string_view text);

}  // namespace checker
