#include "checker/layout_rules.h"

#include <charconv>
#include <cstring>

#include "checker/diagnostic_line.h"

namespace checker {

char* write_number(char* into, std::int64_t value) {
  return std::to_chars(into, into + 20, value).ptr;
}

namespace line_detail {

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
