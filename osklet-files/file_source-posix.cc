#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "osklet-files/file_source.h"

namespace osklet_files {

namespace {

// One read, retried when interrupted, and waited for when someone left the
// descriptor in non-blocking mode.
frame::ReadResult read_fd(void* context, char* into, std::size_t capacity) {
  const int fd = *static_cast<const int*>(context);
  for (;;) {
    const ssize_t n = ::read(fd, into, capacity);
    if (n >= 0)
      return {static_cast<std::size_t>(n), 0};
    if (errno == EINTR)
      continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, -1) >= 0 || errno == EINTR)
        continue;
    }
    return {0, errno};
  }
}

}  // namespace

FileSource::~FileSource() {
  if (owned_)
    ::close(fd_);
}

int FileSource::open(const std::string& path, bool walked) {
  const int flags =
      O_RDONLY | O_CLOEXEC | O_NOCTTY | (walked ? O_NOFOLLOW : 0);
  for (;;) {
    fd_ = ::open(path.c_str(), flags);
    if (fd_ >= 0)
      break;
    if (errno != EINTR)  // a FIFO's open waits for a writer
      return errno;
  }
  owned_ = true;
  return 0;
}

void FileSource::use_standard_input() {
  fd_ = STDIN_FILENO;
  owned_ = false;
}

bool FileSource::is_character_device() const {
  struct stat st;
  return fstat(fd_, &st) == 0 && S_ISCHR(st.st_mode);
}

checker::ByteSource FileSource::source() { return {read_fd, &fd_}; }

}  // namespace osklet_files
