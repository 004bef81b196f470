#include "checker/layout_rules.h"

#include <charconv>
#include <cstring>

#include "checker/diagnostic_line.h"

namespace checker {

char* write_number(char* into, std::int64_t value) {
  return std::to_chars(into, into + 20, value).ptr;
}

namespace line_detail {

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

char* make_diagnostic(char* into, const void* context) {
  const Diagnostic& d = *static_cast<const Diagnostic*>(context);
  char* at = into;
  if (!d.head->named) {
    std::memcpy(at, d.head->name.data(), d.head->name.size());
    at += d.head->name.size();
    *at++ = ':';
  }
  return make_named_line(at, *d.head, d.column, d.tab);
}

}  // namespace line_detail

}  // namespace checker
