// A stretch of a text's lines, as the switches in the source turn them off
// and the fix leaves them alone.
#pragma once

#include <cstdint>

namespace checker {

// Lines first .. last, numbered from 1.
struct LineRange {
  std::int64_t first;
  std::int64_t last;
  bool operator==(const LineRange&) const = default;
};

}  // namespace checker
