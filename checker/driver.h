// The checker's driver: the usage line, or the read loop over standard
// input.
#pragma once

#include <span>
#include <string_view>

#include "checker/checker_state.h"
#include "checker/input_stream.h"
#include "checker/line_buffer.h"

namespace checker {

inline constexpr std::string_view kUsage = "usage: osklet <in\n";

// With any argument writes the usage line; otherwise checks every line of
// the input. A read error or a line that cannot be held ends the process
// with status 2 after what was found has been written out.
void run(CheckerState& state, std::span<const std::string_view> arguments,
         InputStream& input, LineBuffer& line);

}  // namespace checker
