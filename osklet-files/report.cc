#include "osklet-files/report.h"

#include <algorithm>

#include "checker/text_units.h"

namespace osklet_files {

FileReport::FileReport(const Report& report, std::string_view name,
                       bool standard_input)
    : units_(report.uses_units()),
      fingerprints_(report.uses_fingerprints()),
      hashes_(name),
      entries_(report.entries(name, standard_input)) {}

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

void FileReport::line(std::int64_t number, std::string_view text,
                      std::span<const checker::DiagnosticOutput::Fault> faults,
                      checker::DiagnosticOutput& out, bool switched_off) {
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
  for (const checker::DiagnosticOutput::Fault& f : faults) {
    PlacedFault placed{};
    placed.line = number;
    placed.tab = f.tab;
    placed.switched_off = switched_off;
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
