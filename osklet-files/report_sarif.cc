#include "osklet-files/report_sarif.h"

#include <algorithm>

#include "checker/layout_rules.h"
#include "osklet-files/uri.h"

namespace osklet_files {

using frame::Digits;
using frame::Json;
using frame::JsonFrame;
using frame::Pattern;

namespace {

constexpr std::string_view kSchema =
    "https://json.schemastore.org/sarif-2.1.0.json";
constexpr std::string_view kSourceRoot = "%SRCROOT%";

// Only a relative name gets the base, against which a reader resolves it. An absolute name and
// standard input's "-" go without.
Json artifact_location(std::string_view name, bool standard_input) {
  FileUri file = file_uri(name, standard_input);
  Json location = {{"uri", std::move(file.uri)}};
  if (file.relative)
    location["uriBaseId"] = kSourceRoot;
  return location;
}

Json rule(std::string_view id, std::string_view description) {
  return {{"id", id},
          {"shortDescription", {{"text", description}}},
          {"defaultConfiguration", {{"level", "warning"}}}};
}

// The results of one file: for each rule a pattern with holes for the
// line, the columns and the fingerprint, another with the fix of the run
// that the result's fault begins, and another for a fault that a switch
// in the source turned off, which code scanning shows as dismissed.
class SarifEntries final : public Report::Entries {
 public:
  SarifEntries(std::string_view name, bool standard_input) {
    const Json location = artifact_location(name, standard_input);
    for (const bool tab : {true, false}) {
      make(results_[false][tab], location, tab, false, false);
      make(results_[true][tab], location, tab, true, false);
      make(fixed_[tab], location, tab, false, true);
    }
  }

  void add(const PlacedFault& fault, std::string& into) override {
    char hash[16];
    write_hex(hash, fault.fingerprint);
    into += ",\n";  // the first of the report is left out
    const Digits line(fault.line);
    if (fault.switched_off || fault.fix == nullptr || !fault.fix->run) {
      results_[fault.switched_off][fault.tab].fill(
          into, {line, Digits(fault.unit_column),
                 Digits(fault.unit_end_column), {hash, sizeof hash}});
      return;
    }
    text_.clear();
    frame::append_json(text_, Json(std::string(fault.fix->count, fault.fix->fill)));
    fixed_[fault.tab].fill(
        into, {line, Digits(fault.unit_column), Digits(fault.unit_end_column),
               {hash, sizeof hash}, line, Digits(fault.fix->run_unit_column),
               Digits(fault.fix->run_unit_end_column), text_});
  }

 private:
  static void make(Pattern& pattern, const Json& location, bool tab,
                   bool off, bool with_fix) {
    JsonFrame f(pattern);
    f.open_object();
    f.member("ruleId", tab ? checker::kTabRule : checker::kDoubleSpaceRule);
    f.member("ruleIndex", tab ? 0 : 1);
    f.member("level", "warning");
    f.member("message", {{"text", tab ? checker::kTabMessage
                                      : checker::kDoubleSpaceMessage}});
    f.key("locations");
    f.open_array();
    f.open_object();
    f.key("physicalLocation");
    f.open_object();
    f.member("artifactLocation", location);
    region(f, "region");
    f.close();  // the physical location
    f.close();  // the location
    f.close();  // the locations
    f.key("partialFingerprints");
    f.open_object();
    f.key("primaryLocationLineHash");
    f.string_hole();
    f.close();
    if (off)
      f.member("suppressions", Json::array({{{"kind", "inSource"}}}));
    if (with_fix) {
      f.key("fixes");
      f.open_array();
      f.open_object();
      f.key("artifactChanges");
      f.open_array();
      f.open_object();
      f.member("artifactLocation", location);
      f.key("replacements");
      f.open_array();
      f.open_object();
      region(f, "deletedRegion");
      f.key("insertedContent");
      f.open_object();
      f.key("text");
      f.number_hole();  // a whole JSON string
      f.close();
      f.close();  // the replacement
      f.close();  // the replacements
      f.close();  // the change
      f.close();  // the changes
      f.close();  // the fix
      f.close();  // the fixes
    }
    f.close();  // the result
  }

  // A region named `key`, with holes for its line and columns.
  static void region(JsonFrame& f, std::string_view key) {
    f.key(key);
    f.open_object();
    f.key("startLine");
    f.number_hole();
    f.key("startColumn");
    f.number_hole();
    f.key("endColumn");
    f.number_hole();
    f.close();
  }

  // By whether the fault is switched off, then by rule: the double-space
  // rule's, the tab rule's; and the results with a fix, by rule.
  Pattern results_[2][2];
  Pattern fixed_[2];
  std::string text_;
};

}  // namespace

std::unique_ptr<Report::Entries> SarifReport::entries(
    std::string_view name, bool standard_input) const {
  return std::make_unique<SarifEntries>(name, standard_input);
}

void SarifReport::begin(StandardOutput& out) {
  const Json driver = {
      {"name", "osklet-files"},
      {"version", version_},
      {"rules",
       {rule(checker::kTabRule,
             "A tab or run of tabs that does not begin its line"),
        rule(checker::kDoubleSpaceRule,
             "A space after a space, before the first \"--\" of its line")}}};
  frame_.open_object();
  frame_.member("$schema", kSchema);
  frame_.member("version", "2.1.0");
  frame_.key("runs");
  frame_.open_array();
  frame_.open_object();
  frame_.member("tool", {{"driver", driver}});
  // This must name the unit of the columns that add() writes: "é" is two bytes in UTF-8 but one
  // unit, and a character beyond U+FFFF is four bytes and two units.
  frame_.member("columnKind", "utf16CodeUnits");
  frame_.key("results");
  frame_.open_array();
  // Four levels stay open here: the log, the runs, the run and its results. end() closes the same
  // four.
  out.write(text_);
  // The entries, each led by ",\n", follow: the report's first needs none.
  out.leave_out_next_byte();
}

void SarifReport::failed(std::uint64_t number, std::string_view name,
                         bool standard_input, std::string reason) {
  Locked held(lock_);
  // The name is copied because the view's bytes belong to the caller, and end() reads them much
  // later.
  failed_.push_back({number, std::string(name), standard_input,
                     std::move(reason)});
}

void SarifReport::end(StandardOutput& out) {
  // Without entries the omission asked for in begin() is still pending and would swallow the line
  // end below; after an entry it is already spent.
  out.keep_next_byte();
  // The head has gone out. The frame writes into this very string, so it is emptied and then takes
  // the tail alone.
  text_.clear();
  text_ += '\n';
  frame_.close();  // the results
  std::sort(failed_.begin(), failed_.end(),
            [](const Failed& a, const Failed& b) { return a.number < b.number; });
  Json notifications = Json::array();
  for (const Failed& f : failed_)
    notifications.push_back(
        {{"level", "error"},
         {"message", {{"text", f.reason}}},
         {"locations",
          {{{"physicalLocation",
             {{"artifactLocation",
               artifact_location(f.name, f.standard_input)}}}}}}});
  // Faults found do not make the run unsuccessful; only a file that failed does.
  Json invocation = {{"executionSuccessful", failed_.empty()}};
  if (!failed_.empty())
    invocation["toolExecutionNotifications"] = std::move(notifications);
  frame_.member("invocations", Json::array({invocation}));
  frame_.close();  // the run
  frame_.close();  // the runs
  frame_.close();  // the log
  text_ += '\n';
  out.write(text_);
}

}  // namespace osklet_files
