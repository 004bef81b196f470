// A Windows program for the tests under Wine: sends a program a console
// control event the way the console does, as a new thread in the program
// that starts at the system's CtrlRoutine with the event as its argument.
// Wine turns a Unix SIGINT into Ctrl-C only; this reaches every event.
//
//   control_event EVENT GO PROGRAM [ARGUMENT...]
//
// starts PROGRAM (a Windows path) with the arguments and the standard
// streams of this process; waits for a byte from the file GO (a Windows
// path, a FIFO), then sends EVENT (0 Ctrl-C, 1 Ctrl-Break, 2 close,
// 5 log-off, 6 shut-down), writes "sent" and a LF on its standard error
// once the program has the event's thread, and ends with the program's
// exit status. The arguments must not need quotes.
//
// The byte is the test's word that the program is where the event must
// find it, which only the test can see (from the Unix side, the program
// sleeping in a write of its output or a read of its input); so this
// waits for nothing else, and leaves the program's input to the test.

#include <windows.h>

#include <cstdlib>

#include "launch.h"

using launch::fail;

int main(int argc, char** argv) {
  if (argc < 4)
    fail("usage: control_event EVENT GO PROGRAM [ARGUMENT...]\n");
  const DWORD event = static_cast<DWORD>(std::atoi(argv[1]));

  static char line[32768];
  launch::join(argv, 3, argc, line, sizeof line, "control_event");
  const PROCESS_INFORMATION process =
      launch::start(argv[3], line, "control_event");

  const HANDLE go = CreateFileA(argv[2], GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
  char byte = 0;
  DWORD got = 0;
  if (go == INVALID_HANDLE_VALUE || !ReadFile(go, &byte, 1, &got, nullptr) ||
      got != 1)
    fail("control_event: no word from GO\n");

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
  launch::tell("sent\n", 5);
  launch::end_as(process.hProcess);
}
