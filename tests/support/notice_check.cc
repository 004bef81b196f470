/*
 * Finds the last notice head in the output, then checks forward from it that a signal number and
 * exactly two non-empty lines follow up to the very end; a mismatch gives nullopt.
 */
#include "tests/support/notice_check.h"

#include <cstdlib>
#include <string_view>

namespace notice_check {

std::optional<Interrupted> split(const std::string& output) {
  constexpr std::string_view kHead = "Received signal ";
  constexpr std::string_view kTail = " (man signal).\n";
  const std::size_t head = output.rfind(kHead);
  if (head == std::string::npos)
    return std::nullopt;
  const std::size_t tail = output.find(kTail, head);
  if (tail == std::string::npos)
    return std::nullopt;
  const std::string number =
      output.substr(head + kHead.size(), tail - head - kHead.size());
  // Digits only, because atoi below would quietly read a malformed number as 0 or as its leading
  // part.
  if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  // Two more lines, non-empty, and nothing after them.
  const std::size_t second = tail + kTail.size();
  const std::size_t second_end = output.find('\n', second);
  if (second_end == std::string::npos || second_end == second)
    return std::nullopt;
  const std::size_t third_end = output.find('\n', second_end + 1);
  if (third_end == std::string::npos || third_end == second_end + 1 ||
      third_end + 1 != output.size())
    return std::nullopt;
  // For abc, LF and a notice of signal 2, before is abc with its LF and signal is 2.
  return Interrupted{output.substr(0, head), std::atoi(number.c_str())};
}

}  // namespace notice_check
