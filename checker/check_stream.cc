#include "checker/check_stream.h"

#include "checker/layout_rules.h"
#include "checker/line_reader.h"
#include "checker/text_scan.h"

namespace checker {

namespace {

template <class Output>
StreamEnd check_lines(CheckerState& state, InputStream& input,
                      LineBuffer& line, Output& out) {
  state.line_number = 1;
  for (;;) {
    // The lines that end in what was read are checked where they are.
    input.take(check_whole_lines(state, input.available(), out));
    // What is left begins a line whose end is still to come.
    if (input.available().size() <= InputStream::kCarry) {
      if (input.refill())
        continue;
      if (input.error() != 0)
        return {StreamEnd::Reason::read_error, input.error()};
      // The input ended: what is left is the last line.
      check_line(state, input.available(), out);
      input.take(input.available().size());
      return {};
    }
    // A longer line is put together in the line buffer.
    read_line(input, line);
    if (input.error() != 0)
      return {StreamEnd::Reason::read_error, input.error()};
    switch (line.failure()) {
      case LineBuffer::Failure::none:
        break;
      case LineBuffer::Failure::too_long:
        return {StreamEnd::Reason::line_too_long};
      case LineBuffer::Failure::no_memory:
        return {StreamEnd::Reason::no_memory};
    }
    check_line(state, line.view(), out);
    if (input.ended())
      return {};
    ++state.line_number;
  }
}

}  // namespace

StreamEnd check_stream(CheckerState& state, InputStream& input,
                       LineBuffer& line, DiagnosticOutput& out) {
  return check_lines(state, input, line, out);
}

StreamEnd check_stream(CheckerState& state, InputStream& input,
                       LineBuffer& line, FrameOutput& out) {
  return check_lines(state, input, line, out);
}

}  // namespace checker
