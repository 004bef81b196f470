// The lines of a stretch of input that end in it, checked where they lie:
// the quiet ones stepped over a window at a time, each of the others
// scanned in place, without a copy into the line buffer.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

#include "checker/checker_state.h"
#include "checker/diagnostic_output.h"
#include "checker/line_scan.h"
#include "checker/quiet_lines.h"

namespace checker {

// Checks every line of `text`, which begins a line, that ends in a LF in
// it, and returns their size, each line with its LF. state.line_number
// goes from the number of the first line to that of the line after them.
template <class Window, class Output>
std::size_t scan_whole_lines(CheckerState& state, std::string_view text,
                             Output& out) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t at = 0;
  for (;;) {
    const QuietLines quiet = quiet_lines<Window>(bytes + at, text.size() - at);
    state.line_number += quiet.lines;
    if (at + quiet.fault == text.size())
      return at + quiet.size;  // no more LF
    // The line after the quiet ones may give a diagnostic.
    const std::size_t fault = at + quiet.fault;
    at += quiet.size;
    const void* lf =
        std::memchr(text.data() + fault, '\n', text.size() - fault);
    if (lf == nullptr)
      return at;
    const auto end =
        static_cast<std::size_t>(static_cast<const char*>(lf) - text.data());
    scan_line<Window>(state, text.substr(at, end - at), out);
    ++state.line_number;
    at = end + 1;
  }
}

// scan_whole_lines on the window in use (window_choice.cc). osklet's own
// output has an overload of its own, as check_line has.
std::size_t check_whole_lines(CheckerState& state, std::string_view text,
                              DiagnosticOutput& out);
std::size_t check_whole_lines(CheckerState& state, std::string_view text,
                              FrameOutput& out);

}  // namespace checker
