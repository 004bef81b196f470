#include "checker/layout_rules.h"

#include <charconv>
#include <cstring>

#include "checker/line_scan.h"
#include "common/frame.h"

namespace checker {

namespace {

// "-:<line>:" for the line last reported on: a line with many faults
// formats its number once.
struct LinePrefix {
  std::int64_t line_number = 0;
  bool valid = false;
  std::size_t size = 0;
  char text[2 + 20 + 1];
};

LinePrefix prefix;

void set_prefix(std::int64_t line_number) {
  char* at = prefix.text;
  *at++ = '-';
  *at++ = ':';
  at = write_number(at, line_number);
  *at++ = ':';
  prefix.size = static_cast<std::size_t>(at - prefix.text);
  prefix.line_number = line_number;
  prefix.valid = true;
}

}  // namespace

void check_line(CheckerState& state, std::string_view line) {
  scan_line<FastWindow>(state, line);
}

namespace {

struct Diagnostic {
  std::int32_t column;
  std::string_view message;  // at most kTabMessage.size() bytes
};

constexpr std::size_t kLongestLine =
    sizeof LinePrefix::text + 11 + 1 + kTabMessage.size() + 1;
static_assert(kLongestLine <= frame::kMadePiece);

// "<prefix><column>:" at `into`.
char* make_head(char* into, std::int32_t column) {
  std::memcpy(into, prefix.text, sizeof prefix.text);
  char* at = into + prefix.size;
  at = std::to_chars(at, at + 11, column).ptr;
  *at++ = ':';
  return at;
}

// The whole diagnostic line at `into`.
char* make_diagnostic(char* into, const void* context) {
  const Diagnostic& d = *static_cast<const Diagnostic*>(context);
  char* at = make_head(into, d.column);
  // A copy of a size known here is a few moves, not a call.
  if (d.message.size() == kTabMessage.size())
    std::memcpy(at, d.message.data(), kTabMessage.size());
  else if (d.message.size() == kDoubleSpaceMessage.size())
    std::memcpy(at, d.message.data(), kDoubleSpaceMessage.size());
  else
    std::memcpy(at, d.message.data(), d.message.size());
  at += d.message.size();
  *at++ = '\n';
  return at;
}

}  // namespace

void report(const CheckerState& state, std::string_view message) {
  if (!prefix.valid || prefix.line_number != state.line_number)
    set_prefix(state.line_number);
  if (message.size() > kTabMessage.size()) {
    // Not one of the two messages: too long to be made in one piece.
    char head[kLongestLine];
    const char* end = make_head(head, state.column);
    frame::write({head, static_cast<std::size_t>(end - head)});
    frame::write(message);
    frame::write("\n");
    return;
  }
  // The line is made where it is to go, in one piece: a copy of a line
  // just written would wait for the stores that wrote it.
  const Diagnostic diagnostic{state.column, message};
  frame::write_made(make_diagnostic, &diagnostic);
}

char* write_number(char* into, std::int64_t value) {
  return std::to_chars(into, into + 20, value).ptr;
}

}  // namespace checker
