// A Windows program for the tests under Wine: hands a program a command
// line exactly as given, byte for byte, which no Unix-side launcher can.
//
//   raw_command_line PROGRAM HEX
//
// starts PROGRAM (a Windows path) with the command line whose bytes HEX
// spells, two hex digits a byte (nothing for an empty line), on this
// process's standard handles, and ends with its exit status.

#include <windows.h>

#include <cstring>

#include "launch.h"

using launch::fail;

namespace {

int digit(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3)
    fail("usage: raw_command_line PROGRAM HEX\n");
  const std::size_t size = std::strlen(argv[2]);
  if (size % 2 != 0)
    fail("raw_command_line: odd number of hex digits\n");
  static char line[65536];
  if (size / 2 >= sizeof line)
    fail("raw_command_line: command line too long\n");
  for (std::size_t i = 0; i < size / 2; ++i) {
    const int high = digit(argv[2][2 * i]);
    const int low = digit(argv[2][2 * i + 1]);
    if (high < 0 || low < 0)
      fail("raw_command_line: not a hex digit\n");
    line[i] = static_cast<char>(high * 16 + low);
  }
  line[size / 2] = '\0';

  const PROCESS_INFORMATION process =
      launch::start(argv[1], line, "raw_command_line");
  launch::end_as(process.hProcess);
}
