// A program that holds a file open as an editor on Windows may: for
// reading, sharing neither writes nor deletion. It writes "held" and a LF
// once the file is open, then keeps it until its standard input ends.
// usage: hold_open.exe FILE

#include <windows.h>

#include <shellapi.h>

int main() {
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  if (arguments == nullptr || count != 2)
    return 2;
  const HANDLE file =
      CreateFileW(arguments[1], GENERIC_READ, FILE_SHARE_READ, nullptr,
                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return 1;
  DWORD done = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), "held\n", 5, &done, nullptr);
  char byte;
  while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), &byte, 1, &done, nullptr) &&
         done > 0) {
  }
  CloseHandle(file);
  return 0;
}
