#include "osklet-files/report.h"

#include <algorithm>

#include "checker/checker_state.h"
#include "checker/layout_rules.h"
#include "checker/text_units.h"
#include "common/wtf8.h"

namespace osklet_files {

FileReport::FileReport(const Report& report, std::string_view name,
                       bool standard_input, std::uint64_t path,
                       checker::DiagnosticOutput& out)
    : DiagnosticOutput(name, TakesFaults{}),
      units_(report.uses_units()),
      fingerprints_(report.uses_fingerprints()),
      hashes_(name, report.repeat(path, name)),
      entries_(report.entries(name, standard_input)),
      out_(out),
      fixes_(report.uses_fixes()),
      fix_settings_(report.fix_settings()) {}

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

void FileReport::start_line(std::int64_t number, std::string_view text,
                            bool switched_off) {
  number_ = number;
  text_ = text;
  faulty_ = false;
  switched_off_ = switched_off;
  start_ = number == 1 && text.starts_with(kByteOrderMark)
               ? kByteOrderMark.size()
               : 0;
  counted_ = start_;
  units_counted_ = 1;
  // Every line goes through the lexer: a literal may go on to the next.
  if (fixes_)
    lexis_ = &lexer_.read(text);
  next_fault_ = 0;
}

// The faults come one by one, the fix wants the line's all: the line is
// checked on its own again, once, at its first fault, to fix it.
void FileReport::fix_line() {
  line_faults_.clear();
  checker::CheckerState state;
  state.line_number = number_;
  checker::check_line(state, text_, line_faults_);
  checker::fix_line(text_, *lexis_, line_faults_.faults(), fix_settings_,
                    number_ == 1, fix_);
  fault_fixes_.assign(fix_.run_of.size(), FaultFix{});
  if (fix_.runs.empty())
    return;
  fixed_.clear();
  checker::append_fixed(fixed_, text_, fix_.runs);
  // Review tools suggest whole lines: the line's first fault that the fix
  // mends carries it. JSON holds no bytes that are not UTF-8.
  bool line_given = !unicode::is_utf8(fixed_);
  replacements_.resize(fix_.runs.size());
  // Units counted on from run to run, as for the faults.
  std::size_t counted = start_;
  std::int64_t units = 1;
  const auto units_at = [&](std::size_t at) {
    units += static_cast<std::int64_t>(checker::count_units(
        text_.substr(counted, at - counted), checker::Units::utf16));
    counted = at;
    return units;
  };
  for (std::size_t k = 0; k < fix_.runs.size(); ++k) {
    const checker::RunFix& run = fix_.runs[k];
    FaultFix& f = fault_fixes_[run.first_fault];
    if (!line_given) {
      line_given = true;
      f.whole_line = true;
      f.line = fixed_;
      f.line_end_column = static_cast<std::int32_t>(text_.size() + 1);
    }
    replacements_[k].assign(run.count, run.fill);
    f.run = true;
    f.run_column = static_cast<std::int32_t>(run.begin + 1);
    f.run_end_column = static_cast<std::int32_t>(run.end + 1);
    f.run_unit_column = units_at(run.begin);
    f.run_unit_end_column = units_at(run.end);
    f.replacement = replacements_[k];
  }
}

void FileReport::take_fault(const Fault& f) {
  // Only lines with faults are counted for the fingerprints.
  if (!faulty_ && fingerprints_)
    hashes_.start_line(text_);
  const bool first = !faulty_;
  faulty_ = true;
  PlacedFault placed{};
  // A line switched off is left as it is.
  if (fixes_ && !switched_off_) {
    if (first)
      fix_line();
    const std::size_t k = next_fault_++;
    if (k < fault_fixes_.size() &&
        (fault_fixes_[k].run || fault_fixes_[k].whole_line))
      placed.fix = &fault_fixes_[k];
  }
  placed.line = number_;
  placed.tab = f.tab;
  placed.switched_off = switched_off_;
  placed.column = f.column;
  const auto at = static_cast<std::size_t>(f.column) - 1;
  std::size_t end = at + 1;
  if (f.tab)
    while (end < text_.size() && text_[end] == '\t')
      ++end;
  placed.end_column = static_cast<std::int32_t>(end + 1);
  if (units_) {
    // Units are counted on from the last fault: faults come in column
    // order, each at an ASCII byte, which no character takes a part of.
    if (at < counted_) {  // out of order: count again from the start
      counted_ = start_;
      units_counted_ = 1;
    }
    units_counted_ += static_cast<std::int64_t>(checker::count_units(
        text_.substr(counted_, at - counted_), checker::Units::utf16));
    counted_ = at;
    placed.unit_column = units_counted_;
    placed.unit_end_column =
        units_counted_ + static_cast<std::int64_t>(end - at);
  }
  if (fingerprints_)
    placed.fingerprint = hashes_.of(f.column, f.tab);
  entries_->add(placed, made_);
  if (made_.size() >= kPieceSize)
    write_piece();
}

void FileReport::end_line() {
  if (!made_.empty())
    write_piece();
}

void FileReport::write_piece() {
  out_.write_line(
      made_.size(),
      [](char* into, const void* made) {
        const auto& text = *static_cast<const std::string*>(made);
        return std::copy(text.begin(), text.end(), into);
      },
      &made_);
  made_.clear();
}

}  // namespace osklet_files
