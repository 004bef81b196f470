// A SARIF 2.1.0 log, as code scanning takes it: one run of osklet-files
// with the two rules, a result for each fault with its place in UTF-16
// columns and its fingerprint, and each file that could not be checked as
// a notification of the run's invocation.
#pragma once

#include <string>
#include <vector>

#include "common/json_frame.h"
#include "osklet-files/report.h"
#include "osklet-files/threads.h"

namespace osklet_files {

using frame::JsonFrame;

class SarifReport final : public Report {
 public:
  explicit SarifReport(std::string_view version) : version_(version) {}

  std::unique_ptr<Entries> entries(std::string_view name,
                                   bool standard_input) const override;
  bool uses_units() const override { return true; }
  bool uses_fingerprints() const override { return true; }
  FixUse uses_fixes() const override { return FixUse::runs; }
  void begin(StandardOutput& out) override;
  void end(StandardOutput& out) override;
  void failed(std::uint64_t number, std::string_view name,
              bool standard_input, std::string reason) override;

 private:
  struct Failed {
    std::uint64_t number;
    std::string name;
    bool standard_input;
    std::string reason;
  };

  std::string version_;
  std::string text_;  // the head, then the tail
  JsonFrame frame_{text_};
  Mutex lock_;
  std::vector<Failed> failed_;
};

}  // namespace osklet_files
