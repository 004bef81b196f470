#include <windows.h>

#include <string>

#include "common/descriptor_io.h"
#include "common/frame.h"
#include "common/wtf8.h"
#include "osklet-files/standard_output.h"

namespace osklet_files::platform_streams {

namespace {

// A console takes the text as UTF-16, so that it shows every name whatever
// its code page; a file or pipe takes the UTF-8 bytes.
struct Stream {
  HANDLE handle = INVALID_HANDLE_VALUE;
  bool console = false;
  unicode::PieceDecoder decoder;

  void attach(DWORD which) {
    handle = GetStdHandle(which);
    console = frame::io::is_console(handle);
  }
  DWORD write(const char* data, std::size_t size) {
    return console ? frame::io::write_console(handle, data, size, decoder)
                   : frame::io::write_all(handle, data, size);
  }
};

Stream output;
Stream error;

}  // namespace

// A closed standard output has no handle, and every write to it fails.
void prepare(bool) {
  output.attach(STD_OUTPUT_HANDLE);
  error.attach(STD_ERROR_HANDLE);
}

void widen_pipe() {}

// A console, not the null device or a printer.
bool output_is_terminal() { return output.console; }

bool error_is_terminal() { return error.console; }

// A console shows SGR colours once it processes virtual terminal
// sequences; one that cannot (before Windows 10) would show them as text,
// so it gets none. The console is shared with the shell: its mode is set
// back at the end of the run.
namespace {

struct ConsoleMode {
  HANDLE handle = INVALID_HANDLE_VALUE;
  DWORD before = 0;
  ~ConsoleMode() {
    if (handle != INVALID_HANDLE_VALUE)
      SetConsoleMode(handle, before);
  }
};
ConsoleMode changed_mode;

}  // namespace

bool output_shows_colors() {
  DWORD mode = 0;
  if (!output.console || GetConsoleMode(output.handle, &mode) == 0)
    return false;
  if ((mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0)
    return true;
  if (SetConsoleMode(output.handle,
                     mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) == 0)
    return false;
  changed_mode.handle = output.handle;
  changed_mode.before = mode;
  return true;
}

bool text_mode() { return true; }

void write_output(const char* data, std::size_t size) {
  const DWORD failed = output.write(data, size);
  if (failed == 0)
    return;
  // The reader of a pipe went away: the end, as SIGPIPE is elsewhere
  // (Wine says ERROR_PIPE_NOT_CONNECTED).
  if (failed == ERROR_NO_DATA || failed == ERROR_BROKEN_PIPE ||
      failed == ERROR_PIPE_NOT_CONNECTED)
    ExitProcess(2);
  const std::string line =
      std::string("osklet-files: write error: ") +
      std::string(frame::error_text(static_cast<int>(failed))) + "\r\n";
  error.write(line.data(), line.size());
  ExitProcess(2);
}

void write_output(const std::string_view* pieces, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i)
    write_output(pieces[i].data(), pieces[i].size());
}

void write_error(const char* data, std::size_t size) {
  error.write(data, size);
}

}  // namespace osklet_files::platform_streams
