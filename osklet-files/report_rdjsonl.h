// reviewdog's rdjsonl: one diagnostic a line, each a JSON object, with
// columns in bytes from 1 (that format's own unit, so osklet's columns)
// and a range whose end is exclusive. A line that the fix changes has its
// fixed text as a suggestion on its first diagnostic that the fix mends:
// review tools suggest whole lines, and two on one line could not both be
// taken.
#pragma once

#include "osklet-files/report.h"

namespace osklet_files {

class RdjsonlReport final : public Report {
 public:
  std::unique_ptr<Entries> entries(std::string_view name,
                                   bool standard_input) const override;
  bool uses_units() const override { return false; }
  bool uses_fingerprints() const override { return false; }
  FixUse uses_fixes() const override { return FixUse::lines; }
  // No head, no tail: the report is its lines.
  void begin(StandardOutput&) override {}
  void end(StandardOutput&) override {}
  // The format has no place for them: standard error tells them.
  void failed(std::uint64_t, std::string_view, bool, std::string) override {}
};

}  // namespace osklet_files
