#include "osklet-files/report_gitlab.h"

#include "checker/layout_rules.h"
#include "common/json_frame.h"

namespace osklet_files {

using frame::Digits;
using frame::JsonFrame;
using frame::Pattern;

namespace {

// The issues of one file: for each rule a pattern with holes for the
// fingerprint and the line.
class GitlabEntries final : public Report::Entries {
 public:
  explicit GitlabEntries(std::string_view name) {
    for (const bool tab : {true, false}) {
      JsonFrame f(issues_[tab]);
      f.open_object();
      f.member("description",
               tab ? checker::kTabMessage : checker::kDoubleSpaceMessage);
      f.member("check_name",
               tab ? checker::kTabRule : checker::kDoubleSpaceRule);
      f.key("fingerprint");
      f.string_hole();
      f.member("severity", "minor");
      f.key("location");
      f.open_object();
      f.member("path", name);
      f.key("lines");
      f.open_object();
      f.key("begin");
      f.number_hole();
      f.close();  // the lines
      f.close();  // the location
      f.close();
    }
  }

  void add(const PlacedFault& fault, std::string& into) override {
    if (fault.switched_off)  // no place for it here
      return;
    char hash[16];
    write_hex(hash, fault.fingerprint);
    into += ",\n";  // the first of the report is left out
    issues_[fault.tab].fill(into, {{hash, sizeof hash}, Digits(fault.line)});
  }

 private:
  Pattern issues_[2];  // the double-space rule's, the tab rule's
};

}  // namespace

std::unique_ptr<Report::Entries> GitlabReport::entries(std::string_view name,
                                                       bool) const {
  return std::make_unique<GitlabEntries>(name);
}

void GitlabReport::begin(StandardOutput& out) {
  frame_.open_array();
  out.write(text_);
  // The entries, each led by ",\n", follow: the report's first needs none.
  out.leave_out_next_byte();
}

void GitlabReport::end(StandardOutput& out) {
  out.keep_next_byte();
  text_.clear();
  text_ += '\n';
  frame_.close();
  text_ += '\n';
  out.write(text_);
}

}  // namespace osklet_files
