#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>

#include "common/frame.h"
#include "osklet-files/standard_output.h"

namespace osklet_files::platform_streams {

namespace {

// Writes all of it, retrying partial and interrupted writes; the error of
// the write that failed, or 0.
int write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n > 0) {
      data += n;
      size -= static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // Someone left the descriptor in non-blocking mode.
      pollfd p{fd, POLLOUT, 0};
      if (::poll(&p, 1, -1) < 0 && errno != EINTR)
        return errno;
    } else {
      return n < 0 ? errno : EIO;
    }
  }
  return 0;
}

}  // namespace

void prepare() {
  // A parent may have left SIGPIPE ignored or blocked; this program is a
  // filter, and a reader that goes away ends it.
  std::signal(SIGPIPE, SIG_DFL);
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  pthread_sigmask(SIG_UNBLOCK, &pipe, nullptr);
}

bool output_is_character_device() {
  struct stat st;
  return fstat(STDOUT_FILENO, &st) == 0 && S_ISCHR(st.st_mode);
}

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
