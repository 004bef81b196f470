#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <iterator>
#include <string>

#include "common/descriptor_io.h"
#include "common/frame.h"
#include "osklet-files/standard_output.h"

namespace osklet_files::platform_streams {

using frame::io::write_all;

namespace {

bool output_closed = false;

}  // namespace

void prepare(bool closed) {
  output_closed = closed;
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

bool error_is_terminal() { return isatty(STDERR_FILENO) == 1; }

bool output_shows_colors() { return true; }

bool text_mode() { return false; }

namespace {

[[noreturn]] void write_failed(int error) {
  const std::string line = std::string("osklet-files: write error: ") +
                           std::string(frame::error_text(error)) + "\n";
  write_all(STDERR_FILENO, line.data(), line.size());
  _exit(2);
}

}  // namespace

void write_output(const char* data, std::size_t size) {
  if (output_closed && size > 0)
    write_failed(EBADF);
  if (const int error = write_all(STDOUT_FILENO, data, size); error != 0)
    write_failed(error);
}

void write_output(const std::string_view* pieces, std::size_t count) {
  // writev() takes a few dozen at a time; one cut short goes on where it
  // stopped, in the piece it stopped in.
  iovec vector[64];
  std::size_t skip = 0;  // bytes of pieces[0] already written
  if (output_closed)
    for (std::size_t i = 0; i < count; ++i)
      if (!pieces[i].empty())
        write_failed(EBADF);
  while (count > 0) {
    const std::size_t n = std::min<std::size_t>(count, std::size(vector));
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t from = i == 0 ? skip : 0;
      vector[i].iov_base = const_cast<char*>(pieces[i].data() + from);
      vector[i].iov_len = pieces[i].size() - from;
    }
    const ssize_t written =
        ::writev(STDOUT_FILENO, vector, static_cast<int>(n));
    if (written < 0) {
      if (errno == EINTR)
        continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK)
        write_failed(errno);
      // Someone left it non-blocking: the plain write waits for it.
      write_output(static_cast<const char*>(vector[0].iov_base),
                   vector[0].iov_len);
      skip = 0;
      ++pieces;
      --count;
      continue;
    }
    if (written == 0)
      write_failed(EIO);
    for (auto left = static_cast<std::size_t>(written); left > 0;) {
      const std::size_t rest = pieces[0].size() - skip;
      if (left < rest) {
        skip += left;
        break;
      }
      left -= rest;
      skip = 0;
      ++pieces;
      --count;
    }
  }
}

void write_error(const char* data, std::size_t size) {
  write_all(STDERR_FILENO, data, size);
}

}  // namespace osklet_files::platform_streams
