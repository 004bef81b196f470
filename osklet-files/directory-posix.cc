#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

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

int Directory::list(std::vector<Entry>& entries) const {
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
    const char* name = d->d_name;
    if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
      continue;
    EntryKind kind = EntryKind::other;
    switch (d->d_type) {
      case DT_DIR:
        kind = EntryKind::directory;
        break;
      case DT_REG:
        kind = EntryKind::regular;
        break;
      case DT_UNKNOWN: {
        // Some file systems do not say; ask, without following a link.
        struct stat st;
        if (fstatat(own, name, &st, AT_SYMLINK_NOFOLLOW) == 0)
          kind = S_ISDIR(st.st_mode)   ? EntryKind::directory
                 : S_ISREG(st.st_mode) ? EntryKind::regular
                                       : EntryKind::other;
        break;
      }
      default:
        break;
    }
    entries.push_back({name, kind});
  }
  closedir(dir);
  return error;
}

bool Directory::is_open() const { return fd_ >= 0; }

void Directory::close() {
  if (fd_ >= 0)
    ::close(fd_);
  fd_ = -1;
}

std::size_t directories_kept_open(int jobs) {
  // Many systems start a process with a low soft limit under a high hard
  // one; a deep tree walks faster with many directories kept open.
  rlimit limit;
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
    return 16;
  const rlim_t wanted = std::min<rlim_t>(limit.rlim_max, 65536);
  if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < wanted) {
    rlimit raised = limit;
    raised.rlim_cur = wanted;
    if (setrlimit(RLIMIT_NOFILE, &raised) == 0)
      limit = raised;
  }
  // Room for each worker's file and listing, the standard streams and a
  // margin; half of the rest, up to a few thousand.
  const rlim_t have = limit.rlim_cur == RLIM_INFINITY ? 65536 : limit.rlim_cur;
  const rlim_t others = 2 * static_cast<rlim_t>(jobs) + 32;
  const rlim_t rest = have > others ? (have - others) / 2 : 0;
  return static_cast<std::size_t>(std::clamp<rlim_t>(rest, 16, 4096));
}

}  // namespace osklet_files
