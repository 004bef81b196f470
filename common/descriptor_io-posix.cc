#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "common/descriptor_io.h"

namespace frame::io {

namespace {

// Waits until fd is ready after EAGAIN. False when waiting itself fails.
bool wait_ready(int fd, short events) {
  pollfd p{fd, events, 0};
  return ::poll(&p, 1, -1) >= 0 || errno == EINTR;
}

// Opens the null device as descriptor `fd` when it is closed; true then.
bool reserve(int fd, int flags) {
  if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
    return false;
  const int null = ::open("/dev/null", flags | O_NOCTTY);
  if (null >= 0 && null != fd) {
    dup2(null, fd);
    ::close(null);
  }
  return true;
}

}  // namespace

ClosedStreams reserve_standard_streams() {
  // In order, so that each open takes the lowest number, the one closed.
  ClosedStreams closed;
  closed.input = reserve(STDIN_FILENO, O_RDONLY);
  closed.output = reserve(STDOUT_FILENO, O_WRONLY);
  closed.error = reserve(STDERR_FILENO, O_WRONLY);
  return closed;
}

int write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n > 0) {
      data += n;
      size -= static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) &&
               wait_ready(fd, POLLOUT)) {
      continue;
    } else {
      return n < 0 ? errno : EIO;
    }
  }
  return 0;
}

ReadResult read_some(int fd, char* into, std::size_t capacity) {
  for (;;) {
    const ssize_t n = ::read(fd, into, capacity);
    if (n >= 0)
      return {static_cast<std::size_t>(n), 0};
    if (errno == EINTR)
      continue;
    if ((errno == EAGAIN || errno == EWOULDBLOCK) && wait_ready(fd, POLLIN))
      continue;
    return {0, errno};
  }
}

}  // namespace frame::io
