// The checker's one record: where in the input the check stands.
#pragma once

#include <cstdint>

namespace checker {

struct CheckerState {
  // The 1-based number of the line under examination. 64 bits wide so that
  // an input of more than 2^31 - 1 lines goes on being numbered correctly.
  std::int64_t line_number = 0;
  // The 1-based position of the byte under examination in that line.
  std::int32_t column = 0;
};

}  // namespace checker
