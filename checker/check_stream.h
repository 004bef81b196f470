// The check of one stream: every line, from line 1 to the end of the input.
#pragma once

#include "checker/checker_state.h"
#include "checker/diagnostic_output.h"
#include "checker/input_stream.h"
#include "checker/line_buffer.h"

namespace checker {

// How the check of a stream ended.
struct StreamEnd {
  enum class Reason { end_of_input, read_error, line_too_long, no_memory };
  Reason reason = Reason::end_of_input;
  int error = 0;  // the platform's error code of a read error
};

// Checks every line of `input`, numbered from 1, writing the diagnostic
// lines to `out`. Stops at the end of the input, at a read error (a line
// read in part is not checked) or at a line that cannot be held; then
// state.line_number is the number of the line it stopped in. osklet's own
// output has an overload of its own, as check_line has.
StreamEnd check_stream(CheckerState& state, InputStream& input,
                       LineBuffer& line, DiagnosticOutput& out);
StreamEnd check_stream(CheckerState& state, InputStream& input,
                       LineBuffer& line, FrameOutput& out);

}  // namespace checker
