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

void FileReport::start_line(std::int64_t number, std::string_view text,
                            bool switched_off) {
  number_ = number;
  text_ = text;
  faulty_ = false;
  switched_off_ = switched_off;
  start_ = number == 1 && text.starts_with(checker::kByteOrderMark)
               ? checker::kByteOrderMark.size()
               : 0;
  counted_ = start_;
  units_counted_ = 1;
  // Every line goes through the lexer: a literal may go on to the next.
  if (fixes_ != FixUse::none)
    lexis_ = &lexer_.read(text);
}

// Review tools suggest whole lines, which the line's first fault that the
// fix mends carries: so at that fault the line is checked on its own once
// more, each fault fixed as it comes, for its whole fixed text. JSON holds
// no bytes that are not UTF-8: such a line gets none.
void FileReport::make_fixed_line() {
  class Feed final : public checker::DiagnosticOutput {
   public:
    Feed(FileReport& report, checker::LineFixBuilder& builder)
        : DiagnosticOutput("-", TakesFaults{}),
          report_(report),
          builder_(builder) {}
    std::size_t at = 0;  // where the line is fixed to

   private:
    void take_fault(const Fault& fault) override {
      const checker::LineFixBuilder::Step step = builder_.add(fault);
      if (step.what == checker::LineFixBuilder::Step::What::begins_run) {
        if (report_.first_fixable_ == kNone)
          report_.first_fixable_ = index_;
        report_.fixed_.append(report_.text_.substr(at, step.run.begin - at));
        report_.fixed_.append(step.run.count, step.run.fill);
        at = step.run.end;
      }
      ++index_;
    }
    void write_made(std::size_t, Maker, const void*) override {}

    FileReport& report_;
    checker::LineFixBuilder& builder_;
    std::size_t index_ = 0;
  };
  fixed_.clear();
  first_fixable_ = kNone;
  checker::LineFixBuilder builder(text_, *lexis_, fix_settings_, number_ == 1);
  Feed feed(*this, builder);
  checker::CheckerState state;
  state.line_number = number_;
  checker::check_line(state, text_, feed);
  fixed_.append(text_.substr(feed.at));
  if (!unicode::is_utf8(fixed_))
    first_fixable_ = kNone;
}

void FileReport::take_fault(const Fault& f) {
  // Only lines with faults are counted for the fingerprints.
  if (!faulty_ && fingerprints_)
    hashes_.start_line(text_);
  const bool first = !faulty_;
  faulty_ = true;
  PlacedFault placed{};
  placed.line = number_;
  placed.tab = f.tab;
  placed.switched_off = switched_off_;
  // A line switched off is left as it is.
  if (fixes_ != FixUse::none && !switched_off_) {
    if (first) {
      builder_.emplace(text_, *lexis_, fix_settings_, number_ == 1);
      fault_index_ = 0;
      run_counted_ = start_;
      run_units_ = 1;
      if (fixes_ == FixUse::lines)
        make_fixed_line();
    }
    const checker::LineFixBuilder::Step step = builder_->add(f);
    fault_fix_ = FaultFix{};
    if (step.what == checker::LineFixBuilder::Step::What::begins_run) {
      const checker::RunFix& run = step.run;
      fault_fix_.run = true;
      fault_fix_.run_column = static_cast<std::int32_t>(run.begin + 1);
      fault_fix_.run_end_column = static_cast<std::int32_t>(run.end + 1);
      // Units counted on from run to run, as for the faults.
      for (const std::size_t at : {run.begin, run.end}) {
        run_units_ += static_cast<std::int64_t>(checker::count_units(
            text_.substr(run_counted_, at - run_counted_),
            checker::Units::utf16));
        run_counted_ = at;
        (at == run.begin ? fault_fix_.run_unit_column
                         : fault_fix_.run_unit_end_column) = run_units_;
      }
      fault_fix_.fill = run.fill;
      fault_fix_.count = run.count;
    }
    if (fault_index_++ == first_fixable_) {
      fault_fix_.whole_line = true;
      fault_fix_.line = fixed_;
      fault_fix_.line_end_column = static_cast<std::int32_t>(text_.size() + 1);
    }
    if (fault_fix_.run || fault_fix_.whole_line)
      placed.fix = &fault_fix_;
  }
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
