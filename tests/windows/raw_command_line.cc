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

[[noreturn]] void fail(const char* what) {
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), what,
            static_cast<DWORD>(std::strlen(what)), &written, nullptr);
  ExitProcess(120);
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

  STARTUPINFOA startup;
  std::memset(&startup, 0, sizeof startup);
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process;
  if (!CreateProcessA(argv[1], line, nullptr, nullptr, TRUE, 0, nullptr,
                      nullptr, &startup, &process))
    fail("raw_command_line: cannot start the program\n");
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 121;
  GetExitCodeProcess(process.hProcess, &status);
  ExitProcess(status);
}
