#include <windows.h>

#include <string>

#include "common/descriptor_io.h"
#include "osklet-lsp/channel.h"

namespace osklet_lsp::channel {

namespace {

HANDLE input = INVALID_HANDLE_VALUE;
HANDLE output = INVALID_HANDLE_VALUE;
HANDLE error = INVALID_HANDLE_VALUE;

}  // namespace

void start() {
  input = GetStdHandle(STD_INPUT_HANDLE);
  output = GetStdHandle(STD_OUTPUT_HANDLE);
  error = GetStdHandle(STD_ERROR_HANDLE);
}

frame::ReadResult read_input(char* into, std::size_t capacity) {
  DWORD got = 0;
  const DWORD want =
      capacity > 0x40000000 ? 0x40000000 : static_cast<DWORD>(capacity);
  if (ReadFile(input, into, want, &got, nullptr))
    return {got, 0};
  const DWORD e = GetLastError();
  // The writer of a pipe closed it: the end of the input.
  if (e == ERROR_BROKEN_PIPE || e == ERROR_PIPE_NOT_CONNECTED ||
      e == ERROR_HANDLE_EOF)
    return {0, 0};
  return {0, static_cast<int>(e)};
}

bool input_waiting() {
  const DWORD type = GetFileType(input);
  if (type != FILE_TYPE_PIPE)
    return type == FILE_TYPE_DISK;  // a file never waits
  DWORD available = 0;
  // A pipe that cannot be looked into (Wine's, for one, says
  // ERROR_NOT_SUPPORTED) is taken as empty: the server then publishes,
  // having handled what one read brought, and the next read tells what
  // became of the pipe.
  return PeekNamedPipe(input, nullptr, 0, nullptr, &available, nullptr) &&
         available > 0;
}

bool write_output(std::string_view bytes) {
  return frame::io::write_all(output, bytes.data(), bytes.size()) == 0;
}

void log(std::initializer_list<std::string_view> pieces) {
  std::string line = "osklet-lsp: ";
  for (std::string_view piece : pieces)
    line += piece;
  line += "\r\n";  // for a console; the protocol's streams stay untouched
  frame::io::write_all(error, line.data(), line.size());
}

}  // namespace osklet_lsp::channel
