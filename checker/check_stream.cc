#include "checker/check_stream.h"

#include "checker/layout_rules.h"
#include "checker/line_reader.h"
#include "checker/quiet_lines.h"

namespace checker {

namespace {

template <class Output>
StreamEnd check_lines(CheckerState& state, InputStream& input,
                      LineBuffer& line, Output& out) {
  state.line_number = 1;
  while (!input.ended()) {
    // Lines that cannot give a diagnostic are only counted.
    skip_quiet_lines(state, input);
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
    ++state.line_number;
  }
  return {};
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
