#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "osklet-files/directory.h"

namespace osklet_files {

namespace {

EntryKind kind_of_mode(mode_t mode) {
  if (S_ISDIR(mode))
    return EntryKind::directory;
  return S_ISREG(mode) ? EntryKind::regular : EntryKind::other;
}

}  // namespace

int kind_of(const std::string& path, EntryKind& kind) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0)
    return errno;
  kind = kind_of_mode(st.st_mode);
  return 0;
}

int list_directory(const std::string& path, std::vector<Entry>& entries) {
  DIR* dir = opendir(path.empty() ? "." : path.c_str());
  if (dir == nullptr)
    return errno;
  int error = 0;
  for (;;) {
    errno = 0;
    const dirent* d = readdir(dir);
    if (d == nullptr) {
      error = errno;
      break;
    }
    const char* name = d->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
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
        if (fstatat(dirfd(dir), name, &st, AT_SYMLINK_NOFOLLOW) == 0)
          kind = kind_of_mode(st.st_mode);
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

}  // namespace osklet_files
