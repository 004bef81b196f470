/*
 * Checks standard input through check_stream and turns the way it ended into a plain return or a
 * failure status; more than one argument gets the usage text instead.
 */
#include "checker/driver.h"

#include "checker/check_stream.h"
#include "checker/diagnostic_output.h"
#include "checker/layout_rules.h"
#include "common/frame.h"

namespace checker {

namespace {

[[noreturn]] void fail_on_line(const CheckerState& state,
                               std::string_view reason) {
  char number[20];
  const char* end = write_number(number, state.line_number);
  frame::fail({"osklet: line ", {number, static_cast<std::size_t>(end - number)},
               reason},
              frame::kStatusInputFailed);
}

}  // namespace

void run(CheckerState& state, std::span<const std::string_view> arguments,
         InputStream& input, LineBuffer& line) {
  if (arguments.size() > 1) {
    frame::write(kUsage);
    return;
  }
  FrameOutput out;
  const StreamEnd end = check_stream(state, input, line, out);
  switch (end.reason) {
    case StreamEnd::Reason::end_of_input:
      return;
    case StreamEnd::Reason::read_error:
      // No break follows because frame::fail does not return.
      frame::fail({"osklet: cannot read standard input: ",
                   frame::error_text(end.error)},
                  frame::kStatusInputFailed);
    case StreamEnd::Reason::line_too_long:
      fail_on_line(state, " is longer than 2147483647 bytes");
    case StreamEnd::Reason::no_memory:
      fail_on_line(state, " is too long for the memory available");
  }
}

}  // namespace checker
