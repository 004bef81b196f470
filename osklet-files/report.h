// The reports that --format writes for CI services in place of osklet's
// lines: SARIF for code scanning, rdjsonl for review bots, GitLab's Code
// Quality report. Each file's faults become entries, made as its lines are
// checked and written in the order of the walk, as its lines would be, so
// that a report is a stream: a head, the entries, a tail.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "checker/diagnostic_output.h"
#include "checker/layout_fix.h"
#include "osklet-files/fingerprint.h"
#include "osklet-files/options.h"
#include "osklet-files/standard_output.h"

namespace osklet_files {

// The fix that goes with a fault, for the reports that carry one.
struct FaultFix {
  // On the first fault of a line that the fix changes, unless the line
  // holds bytes that are not UTF-8 (JSON holds none): the line's whole
  // fixed text, and the column one past the line's last byte.
  bool whole_line = false;
  std::string_view line;
  std::int32_t line_end_column = 0;
  // On the first fault of a run that the fix rewrites: the run, as bytes
  // from 1 and in the units of unit_column, end exclusive, and what it
  // becomes.
  bool run = false;
  std::int32_t run_column = 0;
  std::int32_t run_end_column = 0;
  std::int64_t run_unit_column = 0;
  std::int64_t run_unit_end_column = 0;
  std::string_view replacement;
};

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
  const FaultFix* fix;  // null where the report carries no fix, or none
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
  // Whether the entries use unit columns, fingerprints and fixes.
  virtual bool uses_units() const = 0;
  virtual bool uses_fingerprints() const = 0;
  virtual bool uses_fixes() const { return false; }

  // The fix whose changes the entries carry.
  void set_fix_settings(const checker::FixSettings& settings) {
    fix_settings_ = settings;
  }
  const checker::FixSettings& fix_settings() const { return fix_settings_; }

  // What comes before the first entry, and after the last. Writes that fail
  // end the run, as they do for the lines.
  virtual void begin(StandardOutput& out) = 0;
  virtual void end(StandardOutput& out) = 0;

  // Item `number` of the order, shown as `name`, could not be checked, for
  // `reason`; from any worker, in any order. The message on standard error
  // is written all the same.
  virtual void failed(std::uint64_t number, std::string_view name,
                      bool standard_input, std::string reason) = 0;

 private:
  checker::FixSettings fix_settings_;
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

  // Line `number`, whose text is `text`, has `faults`.
  void line(std::int64_t number, std::string_view text,
            std::span<const checker::DiagnosticOutput::Fault> faults,
            checker::DiagnosticOutput& out);
  // Line `number` has no fault; the fix reads it all the same, for the
  // literals that go on from one line to the next.
  void pass(std::int64_t number, std::string_view text);

 private:
  // The fixes of the line's faults, in fixes_, from the fix of the line.
  void make_fixes(std::string_view text, bool after_mark,
                  const checker::LineFix& fix);

  const bool units_;
  const bool fingerprints_;
  Fingerprints hashes_;
  std::unique_ptr<Report::Entries> entries_;
  std::string made_;  // a line's entries
  std::optional<checker::LineFixer> fixer_;
  std::vector<FaultFix> fixes_;  // for each fault of the line
  std::string fixed_;            // the line fixed
  std::vector<std::string> replacements_;
};

}  // namespace osklet_files
