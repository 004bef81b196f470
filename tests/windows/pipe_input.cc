// A Windows program for the tests under Wine: gives a program a pipe that
// Windows itself makes as its standard input, which can be looked into and
// whose end a read sees as a broken pipe.
//
//   pipe_input FILE PROGRAM [ARGUMENT...]
//
// starts PROGRAM with the arguments, the read end of a new pipe as its
// standard input and this process's standard output and error; writes the
// bytes of FILE (a Windows path) into the pipe, closes it, and ends with
// the program's exit status. The arguments must not need quotes.

#include <windows.h>

#include "launch.h"

using launch::fail;

int main(int argc, char** argv) {
  if (argc < 3)
    fail("usage: pipe_input FILE PROGRAM [ARGUMENT...]\n");
  SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  if (!CreatePipe(&read_end, &write_end, &inherited, 0) ||
      !SetHandleInformation(write_end, HANDLE_FLAG_INHERIT, 0))
    fail("pipe_input: cannot make a pipe\n");

  static char line[32768];
  launch::join(argv, 2, argc, line, sizeof line, "pipe_input");
  const PROCESS_INFORMATION process =
      launch::start(argv[2], line, "pipe_input", read_end);
  CloseHandle(read_end);

  const HANDLE file = CreateFileA(argv[1], GENERIC_READ, FILE_SHARE_READ,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    fail("pipe_input: cannot open the file\n");
  static char buffer[65536];
  for (DWORD got = 0; ReadFile(file, buffer, sizeof buffer, &got, nullptr) &&
                      got > 0;) {
    DWORD written = 0;
    if (!WriteFile(write_end, buffer, got, &written, nullptr) ||
        written != got)
      fail("pipe_input: cannot write into the pipe\n");
  }
  CloseHandle(file);
  CloseHandle(write_end);
  launch::end_as(process.hProcess);
}
