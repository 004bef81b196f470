#include "checker/layout_rules.h"

#include <charconv>
#include <cstring>

#include "checker/diagnostic_line.h"
#include "checker/line_scan.h"

namespace checker {

void check_line(CheckerState& state, std::string_view line,
                DiagnosticOutput& out) {
  scan_line<FastWindow>(state, line, out);
}

void check_line(CheckerState& state, std::string_view line,
                FrameOutput& out) {
  scan_line<FastWindow>(state, line, out);
}

char* write_number(char* into, std::int64_t value) {
  return std::to_chars(into, into + 20, value).ptr;
}

namespace line_detail {

using Head = DiagnosticOutput::Head;

void set_head(Head& head, std::string_view name, std::int64_t line_number) {
  char number[20];
  const std::size_t digits =
      static_cast<std::size_t>(write_number(number, line_number) - number);
  head.named = name.size() + 1 + digits + 1 <= Head::kCapacity;
  char* at = head.text;
  if (head.named) {
    std::memcpy(at, name.data(), name.size());
    at += name.size();
    *at++ = ':';
  }
  std::memcpy(at, number, digits);
  at += digits;
  *at++ = ':';
  head.size = static_cast<std::size_t>(at - head.text);
  head.name = name;
  head.line_number = line_number;
  head.valid = true;
}

template <bool kNamed>
char* make_diagnostic(char* into, const void* context) {
  const Diagnostic& d = *static_cast<const Diagnostic*>(context);
  char* at = into;
  if (!kNamed && !d.head->named) {
    std::memcpy(at, d.head->name.data(), d.head->name.size());
    at += d.head->name.size();
    *at++ = ':';
  }
  // Copies of sizes known here are a few moves, not calls.
  std::memcpy(at, d.head->text, Head::kCapacity);
  at += d.head->size;
  at = std::to_chars(at, at + 11, d.column).ptr;
  *at++ = ':';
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

template char* make_diagnostic<false>(char* into, const void* context);
template char* make_diagnostic<true>(char* into, const void* context);

}  // namespace line_detail

}  // namespace checker
