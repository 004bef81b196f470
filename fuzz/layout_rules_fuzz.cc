// The layout rules on any line, on every window (checker/window_choice.h).
// The first byte picks the line number, the rest up to a LF, which would
// end it, is the line. The diagnostic lines must have the exact form
// "-:LINE:COLUMN:MESSAGE", name the line's own number, come in strictly
// increasing columns, each between 2 and n, at most one per column, and be
// exactly the faults that a plain reading of the two rules finds.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "checker/checker_state.h"
#include "checker/layout_rules.h"
#include "checker/window_choice.h"
#include "tests/support/fake_frame.h"

namespace {

constexpr std::string_view kTab = "tab(s) not at the beginning of line";
constexpr std::string_view kDouble = "double spaces";

constexpr std::int64_t kLineNumbers[] = {
    1, 7, 305, 2147483647, 2147483648, 4294967301,
    std::numeric_limits<std::int64_t>::max()};

struct Diagnostic {
  std::int64_t line;
  std::int64_t column;
  std::string_view message;

  bool operator==(const Diagnostic&) const = default;
};

void require(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "layout rules: %s\n", what);
    std::abort();
  }
}

// The rules read step by step: for each column from 2, the comment, then
// the tab rule, then the double-space rule, comparing plain byte values.
std::vector<Diagnostic> reference(std::int64_t line_number,
                                  std::string_view line) {
  std::vector<Diagnostic> found;
  bool comment_seen = false;
  for (std::size_t c = 2; c <= line.size(); ++c) {
    const auto cur = static_cast<unsigned char>(line[c - 1]);
    const auto prev = static_cast<unsigned char>(line[c - 2]);
    const auto column = static_cast<std::int64_t>(c);
    if (cur == 0x2D && prev == 0x2D)
      comment_seen = true;
    if (cur == 0x09 && prev != 0x09)
      found.push_back({line_number, column, kTab});
    if (!comment_seen && cur == 0x20 && prev == 0x20)
      found.push_back({line_number, column, kDouble});
  }
  return found;
}

// A decimal number as the checker must write it: digits only, no leading
// zero, up to the next ':'.
std::int64_t take_number(std::string_view& text) {
  const std::size_t end = text.find(':');
  require(end != std::string_view::npos && end > 0, "number without ':'");
  const std::string digits(text.substr(0, end));
  require(digits.find_first_not_of("0123456789") == std::string::npos,
          "number with other characters than digits");
  require(digits.size() == 1 || digits[0] != '0', "number with a leading zero");
  text.remove_prefix(end + 1);
  return static_cast<std::int64_t>(std::strtoull(digits.c_str(), nullptr, 10));
}

std::vector<Diagnostic> parse(std::string_view output) {
  std::vector<Diagnostic> found;
  while (!output.empty()) {
    const std::size_t lf = output.find('\n');
    require(lf != std::string_view::npos, "output that does not end in LF");
    std::string_view text = output.substr(0, lf);
    output.remove_prefix(lf + 1);
    require(text.substr(0, 2) == "-:", "diagnostic not beginning with \"-:\"");
    text.remove_prefix(2);
    Diagnostic d;
    d.line = take_number(text);
    d.column = take_number(text);
    require(text == kTab || text == kDouble, "unknown message");
    d.message = text == kTab ? kTab : kDouble;
    found.push_back(d);
  }
  return found;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size == 0)
    return 0;
  const std::int64_t line_number =
      kLineNumbers[data[0] % std::size(kLineNumbers)];
  std::string_view line(reinterpret_cast<const char*>(data) + 1, size - 1);
  line = line.substr(0, line.find('\n'));

  const std::vector<Diagnostic> expected = reference(line_number, line);
  const checker::WindowKind in_use = checker::window_in_use();
  for (const checker::WindowKind window : checker::usable_windows()) {
    checker::use_window(window);
    fake_frame::reset();
    checker::CheckerState state;
    state.line_number = line_number;
    checker::FrameOutput out;
    checker::check_line(state, line, out);
    require(state.line_number == line_number, "line_number changed");

    const std::vector<Diagnostic> found = parse(fake_frame::output());
    std::int64_t last_column = 1;
    for (const Diagnostic& d : found) {
      require(d.line == line_number, "diagnostic for another line");
      require(d.column > last_column, "columns not strictly increasing");
      require(d.column <= static_cast<std::int64_t>(line.size()),
              "column past the end of the line");
      last_column = d.column;
    }
    require(found == expected,
            "diagnostics differ from the plain reading of the rules");
  }
  checker::use_window(in_use);
  return 0;
}
