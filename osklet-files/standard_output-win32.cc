#include <windows.h>

#include <string>

#include "common/descriptor_io.h"
#include "common/frame.h"
#include "osklet-files/standard_output.h"

namespace osklet_files::platform_streams {

using frame::io::write_all;

void prepare() {}

void widen_pipe() {}

// A console has a mode; the null device and a printer have none.
bool output_is_terminal() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

bool text_mode() { return true; }

void write_output(const char* data, std::size_t size) {
  const DWORD error = write_all(GetStdHandle(STD_OUTPUT_HANDLE), data, size);
  if (error == 0)
    return;
  // The reader of a pipe went away: the end, as SIGPIPE is elsewhere.
  if (error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE)
    ExitProcess(2);
  const std::string line =
      std::string("osklet-files: write error: ") +
      std::string(frame::error_text(static_cast<int>(error))) + "\r\n";
  write_all(GetStdHandle(STD_ERROR_HANDLE), line.data(), line.size());
  ExitProcess(2);
}

void write_output(const std::string_view* pieces, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i)
    write_output(pieces[i].data(), pieces[i].size());
}

void write_error(const char* data, std::size_t size) {
  write_all(GetStdHandle(STD_ERROR_HANDLE), data, size);
}

}  // namespace osklet_files::platform_streams
