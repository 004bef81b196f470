// The reports that --format writes for CI services in place of osklet's
// lines: SARIF for code scanning, rdjsonl for review bots, GitLab's Code
// Quality report. Each file's faults become entries, made as its lines are
// checked and written in the order of the walk, as its lines would be, so
// that a report is a stream: a head, the entries, a tail.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "checker/diagnostic_output.h"
#include "osklet-files/fingerprint.h"
#include "osklet-files/options.h"
#include "osklet-files/standard_output.h"

namespace osklet_files {

// One fault, placed as the reports place it.
struct PlacedFault {
  std::int64_t line;
  std::int32_t column;      // osklet's: a byte, from 1
  std::int32_t end_column;  // one past the run of tabs, or past the space
  // The same in UTF-16 units of the line read as UTF-8, a byte of no valid
  // sequence one unit and a byte-order mark that begins the file none.
  std::int64_t unit_column;
  std::int64_t unit_end_column;
  bool tab;  // the tab rule's; else the double-space rule's
  std::uint64_t fingerprint;
  // Its line is switched off in the source: a report that lists it marks
  // it, the others leave it out.
  bool switched_off = false;
};

class Report {
 public:
  virtual ~Report() = default;

  // The entries of one file, for its faults in order.
  class Entries {
   public:
    virtual ~Entries() = default;
    // Appends the entry of `fault` to `into`.
    virtual void add(const PlacedFault& fault, std::string& into) = 0;
  };
  virtual std::unique_ptr<Entries> entries(std::string_view name,
                                           bool standard_input) const = 0;
  // Whether the entries use unit columns, and fingerprints.
  virtual bool uses_units() const = 0;
  virtual bool uses_fingerprints() const = 0;

  // What comes before the first entry, and after the last. Writes that fail
  // end the run, as they do for the lines.
  virtual void begin(StandardOutput& out) = 0;
  virtual void end(StandardOutput& out) = 0;

  // Item `number` of the order, shown as `name`, could not be checked, for
  // `reason`; from any worker, in any order. The message on standard error
  // is written all the same.
  virtual void failed(std::uint64_t number, std::string_view name,
                      bool standard_input, std::string reason) = 0;
};

// The report for `format`, which is not gnu; `version` is the tool's. Only
// in a build with the JSON library (kHaveReports).
std::unique_ptr<Report> make_report(Format format, std::string_view version);

// The faults of one file's lines, as the report's entries, to `out`.
class FileReport {
 public:
  // `name` must outlive it.
  FileReport(const Report& report, std::string_view name,
             bool standard_input);

  // Line `number`, whose text is `text`, has `faults`; `switched_off`: its
  // line is off.
  void line(std::int64_t number, std::string_view text,
            std::span<const checker::DiagnosticOutput::Fault> faults,
            checker::DiagnosticOutput& out, bool switched_off = false);

 private:
  const bool units_;
  const bool fingerprints_;
  Fingerprints hashes_;
  std::unique_ptr<Report::Entries> entries_;
  std::string made_;  // a line's entries
};

}  // namespace osklet_files
