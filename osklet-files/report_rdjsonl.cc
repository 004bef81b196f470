#include "osklet-files/report_rdjsonl.h"

#include "checker/layout_rules.h"
#include "common/json_frame.h"

namespace osklet_files {

using frame::Digits;
using frame::JsonFrame;
using frame::Pattern;

namespace {

// The diagnostics of one file: for each rule a pattern with holes for the
// range.
class RdjsonlEntries final : public Report::Entries {
 public:
  explicit RdjsonlEntries(std::string_view name) {
    for (const bool tab : {true, false}) {
      make(plain_[tab], name, tab, false);
      make(suggested_[tab], name, tab, true);
    }
  }

  void add(const PlacedFault& fault, std::string& into) override {
    if (fault.switched_off)  // no place for it here
      return;
    const Digits line(fault.line);
    if (fault.fix == nullptr || !fault.fix->whole_line) {
      plain_[fault.tab].fill(
          into, {line, Digits(fault.column), line, Digits(fault.end_column)});
      return;
    }
    text_.clear();
    frame::append_json(text_, frame::Json(std::string(fault.fix->line)));
    suggested_[fault.tab].fill(
        into, {line, Digits(fault.column), line, Digits(fault.end_column),
               line, line, Digits(fault.fix->line_end_column), text_});
  }

 private:
  // A diagnostic with holes for its range, and with `suggestion` one for
  // the whole line it would replace and the line's fixed text.
  static void make(Pattern& pattern, std::string_view name, bool tab,
                   bool suggestion) {
    JsonFrame f(pattern);
    f.open_object();
    f.member("message",
             tab ? checker::kTabMessage : checker::kDoubleSpaceMessage);
    f.key("location");
    f.open_object();
    f.member("path", name);
    range(f, false);
    f.close();  // the location
    f.member("severity", "WARNING");
    f.member("source", {{"name", "osklet"}});
    f.member("code",
             {{"value", tab ? checker::kTabRule : checker::kDoubleSpaceRule}});
    if (suggestion) {
      f.key("suggestions");
      f.open_array();
      f.open_object();
      range(f, true);
      f.key("text");
      f.number_hole();  // a whole JSON string
      f.close();
      f.close();
    }
    f.close();
    pattern.text += '\n';
  }

  // "range", its start and end each a line and a column; the start at the
  // first column where `whole_line`.
  static void range(JsonFrame& f, bool whole_line) {
    f.key("range");
    f.open_object();
    for (const bool start : {true, false}) {
      f.key(start ? "start" : "end");
      f.open_object();
      f.key("line");
      f.number_hole();
      f.key("column");
      if (whole_line && start)
        f.value(1);
      else
        f.number_hole();
      f.close();
    }
    f.close();
  }

  Pattern plain_[2];  // the double-space rule's, the tab rule's
  Pattern suggested_[2];
  std::string text_;
};

}  // namespace

std::unique_ptr<Report::Entries> RdjsonlReport::entries(std::string_view name,
                                                        bool) const {
  return std::make_unique<RdjsonlEntries>(name);
}

}  // namespace osklet_files
