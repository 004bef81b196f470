// A GitLab Code Quality report: one JSON array with an object for each
// fault, its line and a fingerprint unique in the report and stable from
// run to run.
#pragma once

#include <string>

#include "common/json_frame.h"
#include "osklet-files/report.h"

namespace osklet_files {

using frame::JsonFrame;

class GitlabReport final : public Report {
 public:
  std::unique_ptr<Entries> entries(std::string_view name,
                                   bool standard_input) const override;
  bool uses_units() const override { return false; }
  bool uses_fingerprints() const override { return true; }
  void begin(StandardOutput& out) override;
  void end(StandardOutput& out) override;
  // The format has no place for them: standard error tells them.
  void failed(std::uint64_t, std::string_view, bool, std::string) override {}

 private:
  std::string text_;
  JsonFrame frame_{text_};
};

}  // namespace osklet_files
