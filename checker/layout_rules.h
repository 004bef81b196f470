// The two layout rules and the diagnostic lines that report their faults.
#pragma once

#include <cstdint>
#include <string_view>

#include "checker/checker_state.h"

namespace checker {

inline constexpr std::string_view kTabMessage =
    "tab(s) not at the beginning of line";
inline constexpr std::string_view kDoubleSpaceMessage = "double spaces";

// Examines one line (without its LF) and writes a diagnostic line for each
// run of tabs that does not begin it and for each space after a space before
// its first "--". Sets state.column as it goes.
void check_line(CheckerState& state, std::string_view line);

// Writes "-:<line>:<column>:<message>" and a LF for the state's position.
void report(const CheckerState& state, std::string_view message);

// Writes the decimal text of `value` at `into` (room for 20 bytes) and
// returns the end: no leading zeros, no plus sign, "-" before a negative.
char* write_number(char* into, std::int64_t value);

}  // namespace checker
