/*
 * Turns the checker's faults into rewritten runs of blanks, in one forward pass over the text.
 * fix_text runs the checker with a TextFixer as its output; take_fault starts a LineFixBuilder
 * when a fault opens a new line, and add() decides whether each fault begins a run, falls in the
 * current one or is left. Builder, columns and untouched ranges move forward only, so faults must
 * come by ascending line and column. fixed_text and append_fixed then copy the text with the
 * recorded runs replaced.
 */
#include "checker/layout_fix.h"

#include <optional>

#include "checker/checker_state.h"
#include "checker/layout_rules.h"
#include "checker/text_line.h"
#include "checker/text_scan.h"
#include "checker/text_units.h"

namespace checker {

namespace {

bool blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::size_t LineFixBuilder::Columns::before(std::size_t at) {
  // Goes on from where the last call stopped, so a line is walked once however many runs it has.
  // At a tab width of 4, a space and then a tab give 1, then (1 / 4 + 1) * 4 = 4.
  for (; at_ < at; ++at_) {
    // Where char is signed, bytes from 0x80 up would be negative without the cast, and
    // continuation bytes would count as columns.
    const auto byte = static_cast<unsigned char>(line_[at_]);
    if (byte == '\t')
      column_ = (column_ / tab_width_ + 1) * tab_width_;
    else if (byte < 0x80 || byte > 0xBF)
      ++column_;
  }
  return column_;
}

LineFixBuilder::LineFixBuilder(std::string_view line, const LineLexis& lexis,
                               const FixSettings& settings,
                               bool first_of_text)
    : line_(line),
      lexis_(lexis),
      width_(static_cast<std::size_t>(settings.tab_width)),
      after_mark_(first_of_text && line.starts_with(kByteOrderMark)),
      columns_(line, settings.tab_width) {}

LineFixBuilder::Step LineFixBuilder::add(const Fault& fault) {
  Step step;
  const auto at = static_cast<std::size_t>(fault.column - 1);
  const auto leave = [&] {
    step.what = Step::What::left;
    // After two spaces cut to one, shift_ is -1 and a fault at column 8 is left at column 7.
    step.left_column = static_cast<std::int32_t>(fault.column + shift_);
    return step;
  };
  // A run is settled by its first fault; later ones in it share its fate, so shift_ counts it
  // once. Both bounds start at 0, an empty range that no fault falls in.
  if (at >= run_begin_ && at < run_end_) {
    if (run_left_)
      return leave();
    step.what = Step::What::in_run;
    return step;
  }
  const std::vector<ByteSpan>& literals = lexis_.literals;
  while (next_literal_ < literals.size() && literals[next_literal_].end <= at)
    ++next_literal_;
  const bool in_literal = next_literal_ < literals.size() &&
                          literals[next_literal_].begin <= at;
  // The checker's faults are at tabs and spaces; anything else is left.
  if (in_literal || at >= line_.size() || !blank(line_[at]))
    return leave();
  // The run stops at the literals on either side, even where their own blanks touch it.
  const std::size_t low =
      next_literal_ > 0 ? literals[next_literal_ - 1].end : 0;
  const std::size_t high = next_literal_ < literals.size()
                               ? literals[next_literal_].begin
                               : line_.size();
  run_begin_ = at;
  while (run_begin_ > low && blank(line_[run_begin_ - 1]))
    --run_begin_;
  run_end_ = at + 1;
  while (run_end_ < high && blank(line_[run_end_]))
    ++run_end_;
  run_left_ = after_mark_ && run_begin_ == kByteOrderMark.size();
  if (run_left_)
    return leave();
  RunFix& run = step.run;
  run = {run_begin_, run_end_, ' ', 1};
  // Tested before the start of the line, so that a line of nothing but blanks is emptied, not
  // indented.
  if (run_end_ == line_.size()) {
    run.count = 0;
  } else if (run_begin_ == 0) {
    run.fill = '\t';
    // Rounds up: five leading spaces at a tab width of 4 give (5 + 3) / 4 = 2 tabs.
    run.count = (columns_.before(run_end_) + width_ - 1) / width_;
  } else if (lexis_.comment != LineLexis::npos &&
             run_begin_ > lexis_.comment) {
    // Asked before the run's end, since Columns can't go back. In "x", tab, "--", tab, "y" at a
    // width of 4, the second tab goes from column 6 to 8 and becomes two spaces.
    const std::size_t from = columns_.before(run_begin_);
    run.count = columns_.before(run_end_) - from;
  }
  shift_ += static_cast<std::int64_t>(run.count) -
            static_cast<std::int64_t>(run_end_ - run_begin_);
  step.what = Step::What::begins_run;
  return step;
}

namespace {

// The faults of a text, fixed as the checker finds them, line after line:
// no list of them is kept.
class TextFixer final : public DiagnosticOutput {
 public:
  TextFixer(std::string_view part, const FixSettings& settings,
            std::span<const LineRange> untouched, TextFix& result)
      : DiagnosticOutput("-", TakesFaults{}),
        part_(part),
        settings_(settings),
        untouched_(untouched),
        result_(result),
        lexer_(part),
        line_(text_line(part, 0)) {}

 private:
  void take_fault(const Fault& fault) override {
    if (fault.line_number != number_)
      start_line(fault.line_number);
    if (!builder_.has_value())
      return;  // untouched
    const LineFixBuilder::Step step = builder_->add(fault);
    switch (step.what) {
      case LineFixBuilder::Step::What::begins_run: {
        const RunFix& run = step.run;
        result_.runs.push_back(
            {line_.begin + run.begin, run.end - run.begin, run.fill,
             run.count, number_, static_cast<std::int32_t>(run.begin + 1),
             fault.column, 1});
        ++result_.fixed;
        break;
      }
      case LineFixBuilder::Step::What::in_run:
        // The last run is this fault's: the same builder returns in_run only after begins_run,
        // which pushed it.
        ++result_.runs.back().faults;
        ++result_.fixed;
        break;
      case LineFixBuilder::Step::What::left:
        result_.left.push_back({number_, step.left_column, fault.tab});
        break;
    }
  }
  void write_made(std::size_t, Maker, const void*) override {}

  // The faults of line `number`, after those of the lines before it.
  void start_line(std::int64_t number) {
    for (; line_number_ < number; ++line_number_)
      line_ = text_line(part_, line_.next);
    number_ = number;
    builder_.reset();
    while (next_untouched_ < untouched_.size() &&
           untouched_[next_untouched_].last < number)
      ++next_untouched_;
    // The builder stays empty, which take_fault reads as untouched.
    if (next_untouched_ < untouched_.size() &&
        untouched_[next_untouched_].first <= number)
      return;
    builder_.emplace(part_.substr(line_.begin, line_.end - line_.begin),
                     lexer_.line(line_.begin, line_.end), settings_,
                     number == 1);
  }

  std::string_view part_;
  const FixSettings& settings_;
  std::span<const LineRange> untouched_;
  TextFix& result_;
  TextLexer lexer_;
  TextLine line_;
  std::int64_t line_number_ = 1;  // of line_
  std::int64_t number_ = 0;       // of the line whose faults come
  std::size_t next_untouched_ = 0;
  std::optional<LineFixBuilder> builder_;
};

}  // namespace

TextFix fix_text(std::string_view text, const FixSettings& settings,
                 std::span<const LineRange> untouched) {
  TextFix result;
  const std::string_view part = checked_part(text);
  result.fixed_part = part.size();
  TextFixer fixer(part, settings, untouched, result);
  CheckerState state;
  // TextFixer counts from 1 too, and finds a fault's line by this number.
  state.line_number = 1;
  const std::size_t whole = check_whole_lines(state, part, fixer);
  // The last line has no line end, so it is checked apart from the whole ones.
  check_line(state, part.substr(whole), fixer);
  return result;
}

std::string fixed_text(std::string_view text, const TextFix& fix) {
  std::string fixed;
  fixed_text(text, fix, fixed);
  return fixed;
}

void fixed_text(std::string_view text, const TextFix& fix, std::string& into) {
  std::size_t size = text.size();
  // "x··y" with its two spaces cut to one gives 4 - 2 + 1 = 3 bytes.
  for (const TextRun& run : fix.runs)
    size = size - run.length + run.count;
  // `text` must not view `into`, which is emptied before the copy.
  into.clear();
  into.reserve(size);
  append_fixed(into, text, 0, text.size(), fix.runs);
}

void append_fixed(std::string& into, std::string_view text, std::size_t begin,
                  std::size_t end, std::span<const TextRun> runs) {
  std::size_t at = begin;
  for (const TextRun& run : runs) {
    // Offsets count from the start of `text`, not from `begin`; a run out of order would put `at`
    // past the next offset.
    into.append(text.substr(at, run.offset - at));
    into.append(run.count, run.fill);
    at = run.offset + run.length;
  }
  into.append(text.substr(at, end - at));
}

}  // namespace checker
