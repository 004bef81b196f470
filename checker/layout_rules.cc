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

void report(const CheckerState& state, std::string_view message) {
  if (!prefix.valid || prefix.line_number != state.line_number)
    set_prefix(state.line_number);
  // The whole line is made here and goes out in one write.
  constexpr std::size_t kLongest = kTabMessage.size();
  char text[sizeof prefix.text + 11 + 1 + kLongest + 1];
  std::memcpy(text, prefix.text, sizeof prefix.text);
  char* at = text + prefix.size;
  at = std::to_chars(at, at + 11, state.column).ptr;
  *at++ = ':';
  if (message.size() > kLongest) {
    // Not one of the two messages: too long for the line's room.
    frame::write({text, static_cast<std::size_t>(at - text)});
    frame::write(message);
    frame::write("\n");
    return;
  }
  // A copy of a size known here is a few moves, not a call.
  if (message.size() == kTabMessage.size())
    std::memcpy(at, message.data(), kTabMessage.size());
  else if (message.size() == kDoubleSpaceMessage.size())
    std::memcpy(at, message.data(), kDoubleSpaceMessage.size());
  else
    std::memcpy(at, message.data(), message.size());
  at += message.size();
  *at++ = '\n';
  frame::write({text, static_cast<std::size_t>(at - text)});
}

char* write_number(char* into, std::int64_t value) {
  return std::to_chars(into, into + 20, value).ptr;
}

}  // namespace checker
