// The report entries of one line of any bytes, in a file of any name: the
// first byte picks the format and whether the line is the file's first,
// the bytes up to the next LF are the name, those up to the one after it
// the line. Each entry must be one JSON value, with as many entries as the
// rules find faults, at their lines and columns: SARIF's UTF-16 columns,
// turned back into bytes, must be the faults' byte columns.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "checker/checker_state.h"
#include "checker/fault_list.h"
#include "checker/layout_rules.h"
#include "checker/text_units.h"
#include "osklet-files/report.h"

namespace {

void require(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "report entries: %s\n", what);
    std::abort();
  }
}

// Keeps what the report writes.
class Kept final : public checker::DiagnosticOutput {
 public:
  Kept() : DiagnosticOutput("-") {}
  std::string text;

 private:
  void write_made(std::size_t size, Maker make, const void* context) override {
    const std::size_t at = text.size();
    text.resize(at + size);
    text.resize(static_cast<std::size_t>(make(text.data() + at, context) -
                                         text.data()));
  }
};

std::string_view cut(std::string_view& input) {
  const std::size_t end = input.find('\n');
  const std::string_view piece = input.substr(0, end);
  input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
  return piece;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using osklet_files::Format;
  if (size == 0)
    return 0;
  static const auto reports = [] {
    std::vector<std::unique_ptr<osklet_files::Report>> made;
    for (const Format f : {Format::sarif, Format::rdjsonl, Format::gitlab})
      made.push_back(osklet_files::make_report(f, "1"));
    return made;
  }();
  const std::size_t which = data[0] % 3;
  const std::int64_t number = data[0] & 4 ? 1 : 1 + data[0];
  std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string name(cut(input));
  const std::string_view line = cut(input);

  checker::CheckerState state;
  state.line_number = number;
  checker::FaultList faults;
  checker::check_line(state, line, faults);
  // The report takes the faults from the rules as they come, and writes
  // its entries in pieces.
  Kept kept;
  osklet_files::FileReport file(*reports[which], name, name == "-", 0, kept);
  state = checker::CheckerState();
  state.line_number = number;
  file.start_line(number, line);
  checker::check_line(state, line, file);
  file.end_line();

  // The entries, each on a line of its own; in an array, ",\n" leads each.
  std::vector<nlohmann::json> entries;
  std::string_view text = kept.text;
  if (which != 1) {
    require(text.empty() || text.substr(0, 2) == ",\n", "the separator");
    text.remove_prefix(text.empty() ? 0 : 2);
  }
  while (!text.empty()) {
    std::string_view entry = cut(text);
    if (which != 1 && !text.empty()) {
      require(entry.back() == ',', "an entry without its separator");
      entry.remove_suffix(1);
    }
    entries.push_back(nlohmann::json::parse(entry, nullptr, false));
    require(!entries.back().is_discarded(), "an entry that is no JSON");
  }
  require(entries.size() == faults.faults().size(), "an entry a fault");
  const std::string_view bom = "\xEF\xBB\xBF";
  const std::size_t skipped =
      number == 1 && line.substr(0, bom.size()) == bom ? bom.size() : 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const nlohmann::json& e = entries[i];
    const auto& fault = faults.faults()[i];
    if (which == 0) {
      const auto& region = e["locations"][0]["physicalLocation"]["region"];
      require(region["startLine"] == number, "SARIF's line");
      const auto units = region["startColumn"].get<std::size_t>();
      require(units >= 1, "a SARIF column before 1");
      const std::size_t bytes = checker::bytes_of_units(
          line.substr(skipped), units - 1, checker::Units::utf16);
      require(skipped + bytes + 1 == static_cast<std::size_t>(fault.column),
              "SARIF's column, back in bytes");
    } else if (which == 1) {
      require(e["location"]["range"]["start"]["line"] == number &&
                  e["location"]["range"]["start"]["column"] == fault.column,
              "rdjsonl's place");
    } else {
      require(e["location"]["lines"]["begin"] == number, "GitLab's line");
    }
  }
  return 0;
}
