// The faults of a check as records, in the order the rules find them: for
// the reports that place each fault themselves.
#pragma once

#include <string_view>
#include <vector>

#include "checker/diagnostic_output.h"

namespace checker {

class FaultList final : public DiagnosticOutput {
 public:
  explicit FaultList(std::string_view name = "-")
      : DiagnosticOutput(name, TakesFaults{}) {}

  const std::vector<Fault>& faults() const { return faults_; }
  void clear() { faults_.clear(); }

 private:
  void take_fault(const Fault& fault) override { faults_.push_back(fault); }
  void write_made(std::size_t, Maker, const void*) override {}

  std::vector<Fault> faults_;
};

}  // namespace checker
