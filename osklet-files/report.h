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
#include "osklet-files/repeated_names.h"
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
  // becomes: `count` copies of `fill`.
  bool run = false;
  std::int32_t run_column = 0;
  std::int32_t run_end_column = 0;
  std::int64_t run_unit_column = 0;
  std::int64_t run_unit_end_column = 0;
  char fill = ' ';
  std::size_t count = 0;
};

// What of the fix a report's entries carry.
enum class FixUse {
  none,
  runs,  // each run's replacement, on its first fault
  lines  // also each changed line's whole fixed text, on its first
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
  // Its line is switched off in the source: a report that lists it marks
  // it, the others leave it out.
  bool switched_off = false;
  // The fix that goes with it, where the report carries fixes; null for
  // none.
  const FaultFix* fix = nullptr;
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
  virtual FixUse uses_fixes() const { return FixUse::none; }

  // The fix whose changes the entries carry.
  void set_fix_settings(const checker::FixSettings& settings) {
    fix_settings_ = settings;
  }
  const checker::FixSettings& fix_settings() const { return fix_settings_; }

  // PATH `id` is `name`, in the order of the PATHs (ids grow), each before
  // its files are checked: for the fingerprints of a name that more than
  // one PATH leads to. How many times `name`, a file of PATH `id`, was
  // reported before, at most (repeated_names.h).
  void path_named(std::uint64_t id, std::string_view name) {
    if (uses_fingerprints())
      names_.add_path(id, name);
  }
  std::uint64_t repeat(std::uint64_t id, std::string_view name) const {
    return uses_fingerprints() ? names_.repeat(id, name) : 0;
  }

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
  RepeatedNames names_;
  checker::FixSettings fix_settings_;
};

// The report for `format`, which is not gnu; `version` is the tool's. Only
// in a build with the JSON library (kHaveReports).
std::unique_ptr<Report> make_report(Format format, std::string_view version);

// The faults of one file's lines, as the report's entries, to `out`: the
// output the checker writes the faults to. The entries leave in pieces of
// about kPieceSize bytes, however many faults a line has, so that memory
// stays bounded by a piece (a line of 4 MiB of spaces has four million).
class FileReport final : public checker::DiagnosticOutput {
 public:
  // A few pieces fill a chunk of held output (held_output.h).
  static constexpr std::size_t kPieceSize = 4096;

  // `name`, a file of PATH `path` (walk.h), must outlive it.
  FileReport(const Report& report, std::string_view name, bool standard_input,
             std::uint64_t path, checker::DiagnosticOutput& out);

  // Line `number`, whose text is `text`, is checked next, its faults
  // written here; end_line() once it is. `switched_off`: a switch in the
  // source turns the line off.
  void start_line(std::int64_t number, std::string_view text,
                  bool switched_off = false);
  void end_line();

 private:
  void take_fault(const Fault& fault) override;
  void write_made(std::size_t, Maker, const void*) override {}
  void write_piece();
  // The line's whole fixed text, in fixed_, and which of its faults is the
  // first that the fix mends, in first_fixable_: made at its first fault,
  // for the reports that carry whole lines.
  void make_fixed_line();

  const bool units_;
  const bool fingerprints_;
  Fingerprints hashes_;
  std::unique_ptr<Report::Entries> entries_;
  checker::DiagnosticOutput& out_;
  std::string made_;  // entries not yet written
  // The line: its number and text, whether a fault was met in it, and
  // where its units are counted to.
  std::int64_t number_ = 0;
  std::string_view text_;
  bool faulty_ = false;
  bool switched_off_ = false;
  std::size_t start_ = 0;  // past a byte-order mark that begins the file
  std::size_t counted_ = 0;
  std::int64_t units_counted_ = 1;
  // The fix: the lexer that reads every line (literals span lines), the
  // lexis of the line, the fix of its faults as they come, and what the
  // fault at hand gets of it.
  const FixUse fixes_;
  const checker::FixSettings fix_settings_;
  checker::LiteralLexer lexer_;
  const checker::LineLexis* lexis_ = nullptr;
  std::optional<checker::LineFixBuilder> builder_;
  std::size_t fault_index_ = 0;  // of the next fault in the line
  std::size_t run_counted_ = 0;  // where the units of runs are counted to
  std::int64_t run_units_ = 1;
  FaultFix fault_fix_;
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::size_t first_fixable_ = kNone;
  std::string fixed_;
};

}  // namespace osklet_files
