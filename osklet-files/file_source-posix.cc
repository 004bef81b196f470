#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/descriptor_io.h"
#include "osklet-files/file_source.h"

namespace osklet_files {

namespace {

frame::ReadResult read_fd(void* context, char* into, std::size_t capacity) {
  return frame::io::read_some(*static_cast<const int*>(context), into,
                              capacity);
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
