/*
 * Drops each CR before a LF and all from the first Ctrl-Z on, cuts the rest at LFs, and tests
 * every pair of neighbouring bytes in a line. The fault list is parsed back from the printed
 * lines, so both results rest on one scan.
 */
#include "tests/support/reference_check.h"

namespace reference_check {

std::string line_diagnostics(std::int64_t number, std::string_view line) {
  std::string out;
  bool comment_seen = false;
  // c is the 1-based column of the pair's second byte, so a tab in column 1 is never reported.
  for (std::size_t c = 2; c <= line.size(); ++c) {
    const char cur = line[c - 1];
    const char prev = line[c - 2];
    if (cur == '-' && prev == '-')
      comment_seen = true;
    const char* message = nullptr;
    // Only the first tab of a run is reported, even in a comment, but three spaces outside one
    // give two faults.
    if (cur == '\t' && prev != '\t')
      message = "tab(s) not at the beginning of line";
    else if (!comment_seen && cur == ' ' && prev == ' ')
      message = "double spaces";
    if (message != nullptr)
      out += "-:" + std::to_string(number) + ":" + std::to_string(c) + ":" +
             message + "\n";
  }
  return out;
}

std::string file_diagnostics(std::string_view input) {
  std::string text;
  for (std::size_t i = 0; i < input.size(); ++i) {
    if (input[i] == '\x1A')
      break;
    if (input[i] == '\r' && i + 1 < input.size() && input[i + 1] == '\n')
      continue;
    text += input[i];
  }
  std::string out;
  std::int64_t number = 1;
  std::size_t start = 0;
  for (;;) {
    const std::size_t lf = text.find('\n', start);
    const std::size_t end = lf == std::string::npos ? text.size() : lf;
    const std::string_view line =
        std::string_view(text).substr(start, end - start);
    out += line_diagnostics(number, line);
    if (lf == std::string::npos)
      return out;
    start = lf + 1;
    ++number;
  }
}

std::vector<Fault> file_faults(std::string_view input) {
  const std::string lines = file_diagnostics(input);
  std::vector<Fault> faults;
  // "-:LINE:COLUMN:MESSAGE", a LF after each.
  for (std::size_t at = 0; at < lines.size();) {
    const std::size_t lf = lines.find('\n', at);
    const std::string line = lines.substr(at, lf - at);
    at = lf + 1;
    const std::size_t a = line.find(':', 2);
    const std::size_t b = line.find(':', a + 1);
    faults.push_back({std::stoll(line.substr(2, a - 2)),
                      std::stoi(line.substr(a + 1, b - a - 1)),
                      line.substr(b + 1).starts_with("tab")});
  }
  return faults;
}

}  // namespace reference_check
