#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/descriptor_io.h"
#include "osklet-files/directory.h"
#include "osklet-files/file_source.h"

namespace osklet_files {

namespace {

frame::ReadResult read_fd(void* context, char* into, std::size_t capacity) {
  return frame::io::read_some(*static_cast<const int*>(context), into,
                              capacity);
}

constexpr int kFlags = O_RDONLY | O_CLOEXEC | O_NOCTTY;

}  // namespace

FileSource::~FileSource() { close(); }

void FileSource::close() {
  if (owned_)
    ::close(fd_);
  owned_ = false;
  fd_ = -1;
}

int FileSource::open_path(const std::string& path, bool fifo_in_turn) {
  // What it is decides how it is opened: one look before the open, so that
  // a FIFO is not opened before its turn (an open pairs it with a writer).
  const char* name = path.empty() ? "." : path.c_str();
  struct stat st;
  if (stat(name, &st) != 0)
    return errno;
  ino_ = static_cast<std::uint64_t>(st.st_ino);
  kind_ = S_ISDIR(st.st_mode)                           ? Kind::directory
          : S_ISCHR(st.st_mode)                         ? Kind::character
          : S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode) ? Kind::stream
                                                        : Kind::other;
  regular_ = S_ISREG(st.st_mode);
  if (fifo_in_turn && S_ISFIFO(st.st_mode))
    return 0;
  return open_in_turn(path);
}

int FileSource::open_in_turn(const std::string& path) {
  if (owned_)
    return 0;
  const char* name = path.empty() ? "." : path.c_str();
  for (;;) {
    fd_ = ::open(name, kFlags);
    if (fd_ >= 0)
      break;
    if (errno != EINTR)  // a FIFO's open waits for a writer
      return errno;
  }
  owned_ = true;
  return 0;
}

int FileSource::open_entry(const Directory& directory, const std::string& name,
                           const std::string&) {
  // Without O_NONBLOCK the open of a FIFO put in the file's place since the
  // listing would wait for a writer for ever. On a regular file the flag
  // changes nothing, and the reads wait out a descriptor that has it.
  const int at = directory.descriptor();
  for (;;) {
    fd_ = ::openat(at, name.c_str(), kFlags | O_NOFOLLOW | O_NONBLOCK);
    if (fd_ >= 0)
      break;
    if (errno != EINTR)
      return errno;
  }
  owned_ = true;
  struct stat st;
  if (fstat(fd_, &st) != 0)
    return errno;
  if (!S_ISREG(st.st_mode))
    return kNoLongerRegular;
  regular_ = true;
  return 0;
}

void FileSource::use_standard_input() {
  fd_ = STDIN_FILENO;
  owned_ = false;
  struct stat st;
  if (fstat(fd_, &st) == 0 && S_ISCHR(st.st_mode))
    kind_ = Kind::character;
}

int FileSource::release() {
  const int fd = fd_;
  fd_ = -1;
  owned_ = false;
  return fd;
}

int FileSource::closed_input_error() { return EBADF; }

int FileSource::missing_error() { return ENOENT; }

bool FileSource::names_nothing(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) != 0 && errno == ENOENT;
}

int FileSource::facts(FileFacts& facts) const {
  struct stat st;
  if (fstat(fd_, &st) != 0)
    return errno;
  facts.regular = S_ISREG(st.st_mode);
  facts.device = static_cast<std::uint64_t>(st.st_dev);
  facts.inode = static_cast<std::uint64_t>(st.st_ino);
  facts.links = static_cast<std::uint64_t>(st.st_nlink);
  facts.mode = static_cast<std::uint32_t>(st.st_mode & 07777);
  facts.owner = static_cast<std::uint32_t>(st.st_uid);
  facts.group = static_cast<std::uint32_t>(st.st_gid);
  return 0;
}

checker::ByteSource FileSource::source() { return {read_fd, &fd_}; }

frame::ReadResult FileSource::read_at(std::uint64_t offset, char* into,
                                      std::size_t capacity) {
  for (;;) {
    const ssize_t n =
        ::pread(fd_, into, capacity, static_cast<off_t>(offset));
    if (n >= 0)
      return {static_cast<std::size_t>(n), 0};
    if (errno != EINTR)
      return {0, errno};
  }
}

}  // namespace osklet_files
