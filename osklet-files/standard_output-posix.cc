#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "common/descriptor_io.h"
#include "common/frame.h"
#include "osklet-files/standard_output.h"

namespace osklet_files::platform_streams {

using frame::io::write_all;

void prepare() {
  // A parent may have left SIGPIPE ignored or blocked; this program is a
  // filter, and a reader that goes away ends it.
  std::signal(SIGPIPE, SIG_DFL);
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  pthread_sigmask(SIG_UNBLOCK, &pipe, nullptr);
}

void widen_pipe() {
  // A pipe of 1 MiB rather than 64 KiB: the writer waits for its reader
  // sixteen times less often (on bench/run's tree with faults, a fifth
  // less time). Where it cannot be had, or this is no pipe, nothing
  // changes.
#if defined(F_SETPIPE_SZ)
  fcntl(STDOUT_FILENO, F_SETPIPE_SZ, 1 << 20);
#endif
}

bool output_is_terminal() { return isatty(STDOUT_FILENO) == 1; }

bool text_mode() { return false; }

void write_output(const char* data, std::size_t size) {
  const int error = write_all(STDOUT_FILENO, data, size);
  if (error == 0)
    return;
  const std::string line = std::string("osklet-files: write error: ") +
                           std::string(frame::error_text(error)) + "\n";
  write_all(STDERR_FILENO, line.data(), line.size());
  _exit(2);
}

void write_error(const char* data, std::size_t size) {
  write_all(STDERR_FILENO, data, size);
}

}  // namespace osklet_files::platform_streams
