#include "osklet-files/report.h"

#include <algorithm>

#include "checker/text_units.h"
#include "common/wtf8.h"

namespace osklet_files {

FileReport::FileReport(const Report& report, std::string_view name,
                       bool standard_input)
    : units_(report.uses_units()),
      fingerprints_(report.uses_fingerprints()),
      hashes_(name),
      entries_(report.entries(name, standard_input)) {
  if (report.uses_fixes())
    fixer_.emplace(report.fix_settings());
}

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

void FileReport::pass(std::int64_t number, std::string_view text) {
  if (fixer_.has_value())
    fixer_->fix(number, text, {});
}

void FileReport::make_fixes(std::string_view text, bool after_mark,
                            const checker::LineFix& fix) {
  fixes_.assign(fix.run_of.size(), FaultFix{});
  if (fix.runs.empty())
    return;
  fixed_.clear();
  checker::append_fixed(fixed_, text, fix.runs);
  // GitHub's suggested changes take whole lines: the line's first fault
  // that the fix mends carries it. JSON holds no bytes that are not UTF-8.
  bool line_given = !unicode::is_utf8(fixed_);
  replacements_.resize(fix.runs.size());
  // Units counted on from run to run, as for the faults.
  const std::size_t start = after_mark ? kByteOrderMark.size() : 0;
  std::size_t counted = start;
  std::int64_t units = 1;
  const auto units_at = [&](std::size_t at) {
    units += static_cast<std::int64_t>(checker::count_units(
        text.substr(counted, at - counted), checker::Units::utf16));
    counted = at;
    return units;
  };
  for (std::size_t k = 0; k < fix.runs.size(); ++k) {
    const checker::RunFix& run = fix.runs[k];
    FaultFix& f = fixes_[run.first_fault];
    if (!line_given) {
      line_given = true;
      f.whole_line = true;
      f.line = fixed_;
      f.line_end_column = static_cast<std::int32_t>(text.size() + 1);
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

void FileReport::line(std::int64_t number, std::string_view text,
                      std::span<const checker::DiagnosticOutput::Fault> faults,
                      checker::DiagnosticOutput& out) {
  if (fingerprints_)
    hashes_.start_line(text);
  // Units are counted on from the last fault: faults come in column order,
  // each at an ASCII byte, which no character takes a part of.
  const std::size_t start =
      number == 1 && text.substr(0, kByteOrderMark.size()) == kByteOrderMark
          ? kByteOrderMark.size()
          : 0;
  std::size_t counted = start;
  std::int64_t units = 1;
  made_.clear();
  if (fixer_.has_value())
    make_fixes(text, start > 0, fixer_->fix(number, text, faults));
  for (std::size_t i = 0; i < faults.size(); ++i) {
    const checker::DiagnosticOutput::Fault& f = faults[i];
    PlacedFault placed{};
    if (fixer_.has_value() && (fixes_[i].run || fixes_[i].whole_line))
      placed.fix = &fixes_[i];
    placed.line = number;
    placed.tab = f.tab;
    placed.column = f.column;
    const auto at = static_cast<std::size_t>(f.column) - 1;
    std::size_t end = at + 1;
    if (f.tab)
      while (end < text.size() && text[end] == '\t')
        ++end;
    placed.end_column = static_cast<std::int32_t>(end + 1);
    if (units_) {
      if (at < counted) {  // out of order: count again from the start
        counted = start;
        units = 1;
      }
      units += static_cast<std::int64_t>(checker::count_units(
          text.substr(counted, at - counted), checker::Units::utf16));
      counted = at;
      placed.unit_column = units;
      placed.unit_end_column = units + static_cast<std::int64_t>(end - at);
    }
    if (fingerprints_)
      placed.fingerprint = hashes_.of(f.column, f.tab);
    entries_->add(placed, made_);
  }
  if (made_.empty())
    return;
  out.write_line(
      made_.size(),
      [](char* into, const void* made) {
        const auto& text = *static_cast<const std::string*>(made);
        return std::copy(text.begin(), text.end(), into);
      },
      &made_);
}

}  // namespace osklet_files
