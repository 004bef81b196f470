// A Windows program for the tests under Wine: sends a program a console
// control event the way the console does, as a new thread in the program
// that starts at the system's CtrlRoutine with the event as its argument.
// Wine turns a Unix SIGINT into Ctrl-C only; this reaches every event.
//
//   control_event EVENT FEED PROGRAM [ARGUMENT...]
//
// starts PROGRAM (a Windows path) with the arguments, its standard output
// and error those of this process and its standard input a pipe that gets
// the bytes of the file FEED ("-" for none) and then stays open; waits for
// one byte on its own standard input and until the program has read all
// of the feed, then sends EVENT (0 Ctrl-C,
// 1 Ctrl-Break, 2 close, 5 log-off, 6 shut-down), writes "sent" and a LF
// on its standard error once the event's thread runs in the program, and
// ends with the program's exit status. The arguments must not need quotes.

#include <windows.h>

#include <cstdlib>
#include <cstring>

namespace {

[[noreturn]] void fail(const char* what) {
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), what,
            static_cast<DWORD>(std::strlen(what)), &written, nullptr);
  ExitProcess(120);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4)
    fail("usage: control_event EVENT INPUT PROGRAM [ARGUMENT...]\n");
  const DWORD event = static_cast<DWORD>(std::atoi(argv[1]));

  static char line[32768];
  std::size_t n = 0;
  for (int i = 3; i < argc; ++i) {
    const std::size_t size = std::strlen(argv[i]);
    if (n + size + 2 > sizeof line)
      fail("control_event: command line too long\n");
    if (i > 3)
      line[n++] = ' ';
    std::memcpy(line + n, argv[i], size);
    n += size;
  }
  line[n] = '\0';

  SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
  HANDLE in = nullptr;
  HANDLE feed = nullptr;
  if (!CreatePipe(&in, &feed, &inherited, 0) ||
      !SetHandleInformation(feed, HANDLE_FLAG_INHERIT, 0))
    fail("control_event: cannot make the pipe\n");

  STARTUPINFOA startup;
  std::memset(&startup, 0, sizeof startup);
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process;
  if (!CreateProcessA(argv[3], line, nullptr, nullptr, TRUE, 0, nullptr,
                      nullptr, &startup, &process))
    fail("control_event: cannot start the program\n");

  if (std::strcmp(argv[2], "-") != 0) {
    const HANDLE file = CreateFileA(argv[2], GENERIC_READ, FILE_SHARE_READ,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
      fail("control_event: cannot open the feed\n");
    char block[4096];
    DWORD size = 0;
    while (ReadFile(file, block, sizeof block, &size, nullptr) && size > 0) {
      DWORD written = 0;
      WriteFile(feed, block, size, &written, nullptr);
    }
    CloseHandle(file);
  }

  char go = 0;
  DWORD got = 0;
  ReadFile(GetStdHandle(STD_INPUT_HANDLE), &go, 1, &got, nullptr);
  for (int i = 0; i < 1000; ++i) {
    DWORD left = 0;
    if (!PeekNamedPipe(in, nullptr, 0, nullptr, &left, nullptr) || left == 0)
      break;
    Sleep(10);
  }
  // Time to deal with the last of it and wait for more.
  Sleep(200);

  // System DLLs sit at the same address in every process.
  const HMODULE kernelbase = GetModuleHandleA("kernelbase.dll");
  FARPROC routine = kernelbase ? GetProcAddress(kernelbase, "CtrlRoutine")
                               : nullptr;
  if (routine == nullptr)
    fail("control_event: no CtrlRoutine\n");
  const auto start = reinterpret_cast<LPTHREAD_START_ROUTINE>(
      reinterpret_cast<void*>(routine));
  const HANDLE thread = CreateRemoteThread(
      process.hProcess, nullptr, 0, start,
      reinterpret_cast<void*>(static_cast<ULONG_PTR>(event)), 0, nullptr);
  if (thread == nullptr)
    fail("control_event: cannot start the thread\n");
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), "sent\n", 5, &written, nullptr);

  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 121;
  GetExitCodeProcess(process.hProcess, &status);
  ExitProcess(status);
}
