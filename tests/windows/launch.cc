/*
 * Carries a child process from argument list to exit status: join builds the command line that
 * start runs, and end_as takes the process handle start returned. join and start return only on
 * success, since their errors end the process in fail.
 */
#include "launch.h"

#include <cstring>
#include <string>

namespace launch {

void tell(const char* text, std::size_t size) {
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), text, static_cast<DWORD>(size),
            &written, nullptr);
}

void fail(const char* what) {
  tell(what, std::strlen(what));
  ExitProcess(120);
}

void join(char** argv, int first, int argc, char* line, std::size_t size,
          const char* name) {
  std::size_t n = 0;
  for (int i = first; i < argc; ++i) {
    const std::size_t length = std::strlen(argv[i]);
    // The 2 leaves room for a space and the final NUL: with n 3, length 4 and size 9, the buffer
    // fills exactly.
    if (n + length + 2 > size)
      fail((std::string(name) + ": command line too long\n").c_str());
    if (i > first)
      line[n++] = ' ';
    std::memcpy(line + n, argv[i], length);
    n += length;
  }
  line[n] = '\0';
}

PROCESS_INFORMATION start(const char* program, char* line, const char* name,
                          HANDLE input) {
  STARTUPINFOA startup;
  std::memset(&startup, 0, sizeof startup);
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput =
      input != nullptr ? input : GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process;
  // TRUE lets the child inherit handles, so `input` must be inheritable.
  if (!CreateProcessA(program, line, nullptr, nullptr, TRUE, 0, nullptr,
                      nullptr, &startup, &process))
    fail((std::string(name) + ": cannot start the program\n").c_str());
  return process;
}

void end_as(HANDLE process) {
  WaitForSingleObject(process, INFINITE);
  // Stays 121 if the status cannot be read.
  DWORD status = 121;
  GetExitCodeProcess(process, &status);
  ExitProcess(status);
}

}  // namespace launch
