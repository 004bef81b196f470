#include "checker/layout_rules.h"

#include <charconv>
#include <cstring>

#include "common/frame.h"

namespace checker {

void check_line(CheckerState& state, std::string_view line) {
  bool comment_seen = false;
  const std::size_t n = line.size();
  for (std::size_t c = 2; c <= n; ++c) {
    state.column = static_cast<std::int32_t>(c);
    const char cur = line[c - 1];
    const char prev = line[c - 2];
    if (cur == '-' && prev == '-')
      comment_seen = true;
    if (cur == '\t' && prev != '\t')
      report(state, kTabMessage);
    if (!comment_seen && cur == ' ' && prev == ' ')
      report(state, kDoubleSpaceMessage);
  }
}

void report(const CheckerState& state, std::string_view message) {
  char text[2 + 20 + 1 + 20 + 1 + 40 + 1];
  char* at = text;
  *at++ = '-';
  *at++ = ':';
  at = write_number(at, state.line_number);
  *at++ = ':';
  at = write_number(at, state.column);
  *at++ = ':';
  std::memcpy(at, message.data(), message.size());
  at += message.size();
  *at++ = '\n';
  frame::write({text, static_cast<std::size_t>(at - text)});
}

char* write_number(char* into, std::int64_t value) {
  return std::to_chars(into, into + 20, value).ptr;
}

}  // namespace checker
