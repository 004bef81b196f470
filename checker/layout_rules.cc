#include "checker/layout_rules.h"

#include <charconv>
#include <cstring>

#include "checker/diagnostic_line.h"

namespace checker {

char* write_number(char* into, std::int64_t value) {
  if (value < 0 || value >= 100000000)
    return std::to_chars(into, into + 20, value).ptr;
  // A line number has mostly up to eight digits: four pairs from a table,
  // the leading zeros then left out, without to_chars' loops (90
  // instructions became 35).
  const auto v = static_cast<std::uint32_t>(value);
  const std::uint32_t high = v / 10000;
  const std::uint32_t low = v % 10000;
  char digits[16] = {};
  const auto pair = [&](int at, std::uint32_t two) {
    std::memcpy(digits + at, line_detail::kTwoDigits.data() + 2 * two, 2);
  };
  pair(0, high / 100);
  pair(2, high % 100);
  pair(4, low / 100);
  pair(6, low % 100);
  const int size = 1 + (v >= 10) + (v >= 100) + (v >= 1000) + (v >= 10000) +
                   (v >= 100000) + (v >= 1000000) + (v >= 10000000);
  std::memcpy(into, digits + 8 - size, 8);
  return into + size;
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
