/*
 * Builds the notice in the caller's buffer, each piece starting where the last one ended.
 */
#include "common/notice.h"

#include <charconv>
#include <cstring>

namespace frame {

namespace {

char* append(char* at, std::string_view text) {
  std::memcpy(at, text.data(), text.size());
  return at + text.size();
}

}  // namespace

std::string_view format_notice(int signal, char* into) {
  char* at = append(into, "Received signal ");
  // Twelve bytes hold any 32-bit int: INT_MIN takes 11 characters, sign included.
  at = std::to_chars(at, at + 12, signal).ptr;
  at = append(at,
              " (man signal).\n"
              "The program crashed at run time.\n"
              "No trace is available.\n");
  return {into, static_cast<std::size_t>(at - into)};
}

}  // namespace frame
