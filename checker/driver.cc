#include "checker/driver.h"

#include <charconv>

#include "checker/layout_rules.h"
#include "checker/line_reader.h"
#include "checker/quiet_lines.h"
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
  state.line_number = 1;
  while (!input.ended()) {
    // Lines that cannot give a diagnostic are only counted.
    skip_quiet_lines(state, input);
    read_line(input, line);
    if (input.error() != 0)
      frame::fail({"osklet: cannot read standard input: ",
                   frame::error_text(input.error())},
                  frame::kStatusInputFailed);
    switch (line.failure()) {
      case LineBuffer::Failure::none:
        break;
      case LineBuffer::Failure::too_long:
        fail_on_line(state, " is longer than 2147483647 bytes");
      case LineBuffer::Failure::no_memory:
        fail_on_line(state, " is too long for the memory available");
    }
    check_line(state, line.view());
    ++state.line_number;
  }
}

}  // namespace checker
