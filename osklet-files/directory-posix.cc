#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "osklet-files/directory.h"
#include "osklet-files/file_source.h"

namespace osklet_files {

namespace {

// A FIFO or a device is never opened as a directory: O_DIRECTORY fails it
// before any wait.
constexpr int kDirectoryFlags =
    O_RDONLY | O_CLOEXEC | O_NOCTTY | O_DIRECTORY;

int open_retried(int at, const char* name, int flags) {
  for (;;) {
    const int fd = ::openat(at, name, flags);
    if (fd >= 0 || errno != EINTR)
      return fd;
  }
}

}  // namespace

Directory& Directory::operator=(Directory&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

void Directory::take(FileSource& file, const std::string&) {
  close();
  fd_ = file.release();
}

int Directory::open(const std::string& path) {
  close();
  const char* name = path.empty() ? "." : path.c_str();
  const int fd = open_retried(AT_FDCWD, name, kDirectoryFlags);
  if (fd < 0)
    return errno;
  fd_ = fd;
  return 0;
}

int Directory::open(const Directory& parent, const std::string& name,
                    const std::string&) {
  close();
  const int fd =
      open_retried(parent.fd_, name.c_str(), kDirectoryFlags | O_NOFOLLOW);
  if (fd < 0)
    return errno;
  fd_ = fd;
  return 0;
}

namespace {

EntryKind kind_of_mode(mode_t mode) {
  return S_ISDIR(mode)   ? EntryKind::directory
         : S_ISREG(mode) ? EntryKind::regular
                         : EntryKind::other;
}

// One entry as the listing gives it, its kind asked for where the file
// system does not say, without following a link.
void add_entry(int at, const char* name, unsigned char type, ino_t ino,
               std::vector<Entry>& entries) {
  if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
    return;
  EntryKind kind = EntryKind::other;
  switch (type) {
    case DT_DIR:
      kind = EntryKind::directory;
      break;
    case DT_REG:
      kind = EntryKind::regular;
      break;
    case DT_UNKNOWN: {
      struct stat st;
      if (fstatat(at, name, &st, AT_SYMLINK_NOFOLLOW) == 0)
        kind = kind_of_mode(st.st_mode);
      break;
    }
    default:
      break;
  }
  entries.push_back({name, kind, static_cast<std::uint64_t>(ino)});
}

}  // namespace

int Directory::list(std::vector<Entry>& entries) const {
#if defined(__linux__)
  // Straight from the descriptor, which stays for opening the entries: no
  // stream, and no descriptor of its own for one.
  alignas(8) char block[32 * 1024];
  for (;;) {
    const ssize_t n = getdents64(fd_, block, sizeof block);
    if (n == 0)
      return 0;
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return errno;
    }
    for (ssize_t at = 0; at < n;) {
      const dirent64* d = reinterpret_cast<const dirent64*>(block + at);
      add_entry(fd_, d->d_name, d->d_type, d->d_ino, entries);
      at += d->d_reclen;
    }
  }
#else
  // The stream takes a descriptor of its own and closes it; this one stays
  // for opening the entries.
  const int own = fcntl(fd_, F_DUPFD_CLOEXEC, 0);
  if (own < 0)
    return errno;
  DIR* dir = fdopendir(own);
  if (dir == nullptr) {
    const int error = errno;
    ::close(own);
    return error;
  }
  int error = 0;
  for (;;) {
    errno = 0;
    const dirent* d = readdir(dir);
    if (d == nullptr) {
      error = errno;
      break;
    }
    add_entry(own, d->d_name, d->d_type, d->d_ino, entries);
  }
  closedir(dir);
  return error;
#endif
}

int Directory::open_above(const Directory& child, std::size_t levels,
                          std::uint64_t ino) {
  close();
  // "../../..", a thousand levels at a time at most: a path the system takes.
  constexpr std::size_t kMostAtOnce = 1000;
  std::string up;
  int at = child.fd_;
  int fd = -1;
  while (levels > 0) {
    const std::size_t now = std::min(levels, kMostAtOnce);
    up.clear();
    for (std::size_t i = 0; i < now; ++i)
      up += i == 0 ? ".." : "/..";
    fd = open_retried(at, up.c_str(), kDirectoryFlags);
    if (at != child.fd_)
      ::close(at);
    if (fd < 0)
      return errno;
    at = fd;
    levels -= now;
  }
  // The same directory only if it is the one that was listed: the child
  // may have moved, or be the root of another file system.
  struct stat above, below;
  if (fstat(fd, &above) != 0 || fstat(child.fd_, &below) != 0 ||
      above.st_ino != ino || above.st_dev != below.st_dev) {
    ::close(fd);
    return ESTALE;
  }
  fd_ = fd;
  return 0;
}

bool Directory::is_open() const { return fd_ >= 0; }

void Directory::close() {
  if (fd_ >= 0)
    ::close(fd_);
  fd_ = -1;
}

}  // namespace osklet_files
