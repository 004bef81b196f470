// A Windows program for the tests under Wine: names COUNT pipes of its
// own to a program, and holds back what they carry until the program has
// every one of them open at once, which proves that it reads COUNT
// sources at the same time.
//
//   many_pipes COUNT LIST PROGRAM [ARGUMENT...]
//
// makes COUNT named pipes, writes their names into the file LIST (a
// Windows path), each ended by a NUL byte, and starts PROGRAM with the
// arguments and this process's standard streams. Once every pipe has been
// opened, it writes "connected COUNT" and a LF on its standard error; then
// it writes "a  b" and a LF into each pipe and closes it, and ends with the
// program's exit status. When the pipes are not all opened within a
// minute, it writes how many were, and goes on all the same. The
// arguments must not need quotes.

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "launch.h"

using launch::fail;

namespace {

struct Pipe {
  HANDLE handle;
  OVERLAPPED connect;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4)
    fail("usage: many_pipes COUNT LIST PROGRAM [ARGUMENT...]\n");
  const int count = std::atoi(argv[1]);
  if (count < 1)
    fail("many_pipes: COUNT must be 1 or more\n");

  std::vector<Pipe> pipes(static_cast<std::size_t>(count));
  std::string list;
  for (int i = 0; i < count; ++i) {
    const std::string name = "\\\\.\\pipe\\many-pipes-" +
                             std::to_string(GetCurrentProcessId()) + "-" +
                             std::to_string(i);
    Pipe& pipe = pipes[static_cast<std::size_t>(i)];
    pipe.handle = CreateNamedPipeA(
        name.c_str(), PIPE_ACCESS_OUTBOUND | FILE_FLAG_OVERLAPPED,
        PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr);
    if (pipe.handle == INVALID_HANDLE_VALUE)
      fail("many_pipes: cannot make a pipe\n");
    std::memset(&pipe.connect, 0, sizeof pipe.connect);
    pipe.connect.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (!ConnectNamedPipe(pipe.handle, &pipe.connect) &&
        GetLastError() != ERROR_IO_PENDING &&
        GetLastError() != ERROR_PIPE_CONNECTED)
      fail("many_pipes: cannot wait for a pipe's reader\n");
    if (GetLastError() == ERROR_PIPE_CONNECTED)
      SetEvent(pipe.connect.hEvent);
    list += name;
    list += '\0';
  }
  const HANDLE file = CreateFileA(argv[2], GENERIC_WRITE, 0, nullptr,
                                  CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  if (file == INVALID_HANDLE_VALUE ||
      !WriteFile(file, list.data(), static_cast<DWORD>(list.size()),
                 &written, nullptr) ||
      !CloseHandle(file))
    fail("many_pipes: cannot write the list\n");

  static char line[32768];
  launch::join(argv, 3, argc, line, sizeof line, "many_pipes");
  const PROCESS_INFORMATION process =
      launch::start(argv[3], line, "many_pipes");

  // Each pipe in turn: the others that open meanwhile stay signalled.
  const ULONGLONG give_up = GetTickCount64() + 60000;
  int connected = 0;
  for (Pipe& pipe : pipes) {
    const ULONGLONG now = GetTickCount64();
    const DWORD wait = now < give_up ? static_cast<DWORD>(give_up - now) : 0;
    if (WaitForSingleObject(pipe.connect.hEvent, wait) != WAIT_OBJECT_0)
      break;
    ++connected;
  }
  const std::string told = "connected " + std::to_string(connected) + "\n";
  launch::tell(told.data(), told.size());

  // The pipes are overlapped: each write waits for its own end. The flush
  // waits for the reader to take the line, which a close would drop.
  for (Pipe& pipe : pipes) {
    OVERLAPPED write;
    std::memset(&write, 0, sizeof write);
    write.hEvent = pipe.connect.hEvent;
    ResetEvent(write.hEvent);
    if (!WriteFile(pipe.handle, "a  b\n", 5, nullptr, &write) &&
        GetLastError() == ERROR_IO_PENDING)
      GetOverlappedResult(pipe.handle, &write, &written, TRUE);
    FlushFileBuffers(pipe.handle);
    CloseHandle(pipe.handle);
  }
  launch::end_as(process.hProcess);
}
