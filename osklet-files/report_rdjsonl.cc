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
      JsonFrame f(diagnostics_[tab]);
      f.open_object();
      f.member("message",
               tab ? checker::kTabMessage : checker::kDoubleSpaceMessage);
      f.key("location");
      f.open_object();
      f.member("path", name);
      f.key("range");
      f.open_object();
      for (const char* end : {"start", "end"}) {
        f.key(end);
        f.open_object();
        f.key("line");
        f.number_hole();
        f.key("column");
        f.number_hole();
        f.close();
      }
      f.close();  // the range
      f.close();  // the location
      f.member("severity", "WARNING");
      f.member("source", {{"name", "osklet"}});
      f.member("code",
               {{"value", tab ? checker::kTabRule : checker::kDoubleSpaceRule}});
      f.close();
      diagnostics_[tab].text += '\n';
    }
  }

  void add(const PlacedFault& fault, std::string& into) override {
    if (fault.switched_off)  // no place for it here
      return;
    const Digits line(fault.line);
    diagnostics_[fault.tab].fill(
        into, {line, Digits(fault.column), line, Digits(fault.end_column)});
  }

 private:
  Pattern diagnostics_[2];  // the double-space rule's, the tab rule's
};

}  // namespace

std::unique_ptr<Report::Entries> RdjsonlReport::entries(std::string_view name,
                                                        bool) const {
  return std::make_unique<RdjsonlEntries>(name);
}

}  // namespace osklet_files
