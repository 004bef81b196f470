#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "osklet-files/file_replace.h"

namespace osklet_files {

// The folder that holds the file, and the file's name in it.
struct Replacement::Place {
  Place() = default;
  ~Place() {
    if (owned)
      ::close(folder);
  }
  Place(const Place&) = delete;
  Place& operator=(const Place&) = delete;

  int find(const FileTarget& target) {
    if (target.directory != nullptr) {
      folder = target.directory->descriptor();
      name = target.name;
      return 0;
    }
    // A PATH: the file at the end of its links, beside which the new text
    // goes, so that the links keep pointing at it.
    char* real = ::realpath(std::string(target.path).c_str(), nullptr);
    if (real == nullptr)
      return errno;
    const std::string path(real);
    std::free(real);
    const std::size_t slash = path.rfind('/');
    const std::string above = slash == 0 ? "/" : path.substr(0, slash);
    name = path.substr(slash + 1);
    for (;;) {
      folder = ::open(above.c_str(),
                      O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
      if (folder >= 0)
        break;
      if (errno != EINTR)
        return errno;
    }
    owned = true;
    return 0;
  }

  int folder = -1;
  bool owned = false;
  std::string name;
};

namespace {

// What tells that the file changed while it was being fixed.
constexpr int kChanged = -1;

int write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return errno;
    }
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

int close_checked(int fd) {
  // A close that reports an error may still have closed: never again.
  return ::close(fd) == 0 || errno == EINTR ? 0 : errno;
}

bool same_file(const struct stat& st, const FileFacts& facts) {
  return static_cast<std::uint64_t>(st.st_dev) == facts.device &&
         static_cast<std::uint64_t>(st.st_ino) == facts.inode;
}

ReplaceFailure failure(int error) {
  if (error == kChanged)
    return {0, kChangedMeanwhile};
  return {error, {}};
}

// The process's, for the temporary files' names: asked once.
const pid_t kPid = ::getpid();

}  // namespace

Replacement::Replacement() = default;

Replacement::~Replacement() {
  if (place_ != nullptr && !temporary_.empty())
    ::unlinkat(place_->folder, temporary_.c_str(), 0);
}

ReplaceFailure Replacement::prepare(const FileTarget& target,
                                    const FileFacts& facts,
                                    std::string_view text) {
  place_ = std::make_unique<Place>();
  facts_ = facts;
  text_ = text;
  inode_ = facts.inode;
  Place& p = *place_;
  if (const int error = p.find(target); error != 0)
    return failure(error);
  // The name must still be the file that was read, and one the user may
  // write.
  struct stat st;
  if (::fstatat(p.folder, p.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
    return failure(errno);
  if (!same_file(st, facts))
    return failure(kChanged);
  if (::faccessat(p.folder, p.name.c_str(), W_OK, AT_EACCESS) != 0)
    return failure(errno);
  // Its other names keep it only if it is rewritten where it is.
  if (facts.links > 1)
    return {};
  int fd = -1;
  for (int attempt = 0;; ++attempt) {
    temporary_ = temporary_name(static_cast<std::uint64_t>(kPid));
    // Made with the old file's permission bits, which the umask may take
    // some of: then they are set whole below.
    fd = ::openat(p.folder, temporary_.c_str(),
                  O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY |
                      O_NOFOLLOW,
                  static_cast<mode_t>(facts.mode & 0777));
    if (fd >= 0)
      break;
    if ((errno != EINTR && errno != EEXIST) || attempt == 100) {
      const int error = errno;
      temporary_.clear();
      return failure(error);
    }
  }
  int error = write_all(fd, text);
  if (error == 0 && ::fstat(fd, &st) != 0)
    error = errno;
  // The owner first: a change of owner may clear the set-user-ID bits. A
  // user who may not give the file away keeps it, as an editor's copy
  // would be kept; the group where the user is in it.
  if (error == 0 && (st.st_uid != facts.owner || st.st_gid != facts.group) &&
      ::fchown(fd, facts.owner, facts.group) != 0) {
    const int group_only = ::fchown(fd, static_cast<uid_t>(-1), facts.group);
    static_cast<void>(group_only);
  }
  if (error == 0 && (st.st_mode & 07777) != facts.mode &&
      ::fchmod(fd, static_cast<mode_t>(facts.mode)) != 0)
    error = errno;
  inode_ = static_cast<std::uint64_t>(st.st_ino);
  const int closed = close_checked(fd);
  return failure(error != 0 ? error : closed);
}

ReplaceFailure Replacement::commit() {
  Place& p = *place_;
  if (!temporary_.empty()) {
    if (::renameat(p.folder, temporary_.c_str(), p.folder, p.name.c_str()) !=
        0)
      return failure(errno);
    temporary_.clear();
    return {};
  }
  int fd;
  for (;;) {
    fd = ::openat(p.folder, p.name.c_str(),
                  O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW);
    if (fd >= 0)
      break;
    if (errno != EINTR)
      return failure(errno);
  }
  struct stat st;
  int error = ::fstat(fd, &st) != 0 ? errno : 0;
  if (error == 0 && !same_file(st, facts_))
    error = kChanged;
  if (error == 0)
    error = write_all(fd, text_);
  if (error == 0 && ::ftruncate(fd, static_cast<off_t>(text_.size())) != 0)
    error = errno;
  const int closed = close_checked(fd);
  return failure(error != 0 ? error : closed);
}

}  // namespace osklet_files
