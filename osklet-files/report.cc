#include "osklet-files/report.h"

#include <algorithm>

#include "checker/text_units.h"

namespace osklet_files {

FileReport::FileReport(const Report& report, std::string_view name,
                       bool standard_input, std::uint64_t path,
                       checker::DiagnosticOutput& out)
    : DiagnosticOutput(name, TakesFaults{}),
      units_(report.uses_units()),
      fingerprints_(report.uses_fingerprints()),
      hashes_(name, report.repeat(path, name)),
      entries_(report.entries(name, standard_input)),
      out_(out) {}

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
}

void FileReport::take_fault(const Fault& f) {
  // Only lines with faults are counted for the fingerprints.
  if (!faulty_ && fingerprints_)
    hashes_.start_line(text_);
  faulty_ = true;
  PlacedFault placed{};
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
