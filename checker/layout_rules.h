// The two layout rules and the diagnostic lines that report their faults.
#pragma once

#include <cstdint>
#include <string_view>

#include "checker/checker_state.h"
#include "checker/diagnostic_output.h"

namespace checker {

inline constexpr std::string_view kTabMessage =
    "tab(s) not at the beginning of line";
inline constexpr std::string_view kDoubleSpaceMessage = "double spaces";

// The rules' names in machine-readable reports and the language server.
inline constexpr std::string_view kTabRule = "misplaced-tab";
inline constexpr std::string_view kDoubleSpaceRule = "double-space";

// Examines one line, which holds no LF (it ends before its LF), and writes
// to `out` a diagnostic line for each run of tabs that does not begin it
// and for each space after a space before its first "--". Sets
// state.column as it goes. osklet's own output has an overload of its own,
// whose calls into it are direct.
void check_line(CheckerState& state, std::string_view line,
                DiagnosticOutput& out);
void check_line(CheckerState& state, std::string_view line, FrameOutput& out);

// Writes the decimal text of `value` at `into` (room for 20 bytes) and
// returns the end: no leading zeros, no plus sign, "-" before a negative.
char* write_number(char* into, std::int64_t value);

}  // namespace checker
