// Cuts the translated input into lines.
#pragma once

#include "checker/input_stream.h"
#include "checker/line_buffer.h"

namespace checker {

// Reads the next line into `line`, without the LF that ends it, nor the CR
// of a CR LF, wherever the pair falls; every other CR stays. Returns at
// that LF, or when the input ends (input.ended()), or when the line cannot
// be held (line.failure()).
void read_line(InputStream& input, LineBuffer& line);

}  // namespace checker
