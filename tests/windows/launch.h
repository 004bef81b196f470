// What the small Windows programs of the tests share: failing with a
// message, and starting the program under test on their own standard
// handles, then ending with its exit status.
#pragma once

#include <windows.h>

#include <cstddef>

namespace launch {

// Writes `what` on standard error and ends the process with status 120.
[[noreturn]] void fail(const char* what);

// Writes `text` on standard error.
void tell(const char* text, std::size_t size);

// argv[first] and those after it, joined by spaces into `line` (they must
// need no quotes); `name` names the caller in its failure.
void join(char** argv, int first, int argc, char* line, std::size_t size,
          const char* name);

// Starts `program` with the command line `line` on this process's standard
// handles, or on `input` in place of its standard input where one is
// given, or fails naming `name`.
PROCESS_INFORMATION start(const char* program, char* line, const char* name,
                          HANDLE input = nullptr);

// Waits for `process` to end and ends this one with its status.
[[noreturn]] void end_as(HANDLE process);

}  // namespace launch
