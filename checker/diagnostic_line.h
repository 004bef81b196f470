// The making of one diagnostic line, "<name>:<line>:<column>:<message>"
// and a LF, in the output it goes to. A template over the output's type,
// so that the calls into osklet's output are direct.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "checker/checker_state.h"
#include "checker/diagnostic_output.h"

namespace checker {

namespace line_detail {

struct Diagnostic {
  const DiagnosticOutput::Head* head;
  std::int32_t column;
  std::string_view message;
};

// The whole line of a Diagnostic at `into`; `kNamed` when the head is
// known to hold the name.
template <bool kNamed>
char* make_diagnostic(char* into, const void* context);

// Puts "<name>:<line>:" in the head, or "<line>:" for a name too long.
void set_head(DiagnosticOutput::Head& head, std::string_view name,
              std::int64_t line_number);

// The room make_diagnostic may write in: the name when it is not in the
// head, the head copied whole, the column, two separators, the message and
// the LF.
template <bool kNamed>
std::size_t room(const DiagnosticOutput::Head& head,
                 std::string_view message) {
  return (kNamed || head.named ? 0 : head.name.size() + 1) +
         DiagnosticOutput::Head::kCapacity + 11 + 2 + message.size();
}

}  // namespace line_detail

// Writes the diagnostic line for the state's position to `out`.
template <class Output>
void report(const CheckerState& state, std::string_view message,
            Output& out) {
  DiagnosticOutput::Head& head = out.head();
  if (!head.valid || head.line_number != state.line_number)
    line_detail::set_head(head, out.name(), state.line_number);
  // The line is made where it is to go, in one piece: a copy of a line
  // just written would wait for the stores that wrote it.
  const line_detail::Diagnostic diagnostic{&head, state.column, message};
  constexpr bool kNamed = Output::kNameAlwaysInHead;
  out.write_line(line_detail::room<kNamed>(head, message),
                 line_detail::make_diagnostic<kNamed>, &diagnostic);
}

}  // namespace checker
