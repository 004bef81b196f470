// Reads the interrupt notice off the end of a tool's output.
#pragma once

#include <optional>
#include <string>

namespace notice_check {

struct Interrupted {
  std::string before;  // everything written before the notice
  int signal = 0;
};

// The output split at its notice: three lines at the very end, the first
// "Received signal N (man signal).". Nothing when it does not end so.
std::optional<Interrupted> split(const std::string& output);

}  // namespace notice_check
