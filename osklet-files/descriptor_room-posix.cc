#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>

#include <algorithm>

#include "osklet-files/descriptor_room.h"

namespace osklet_files {

namespace {

// The descriptors open now: the standard streams, a list being read, and
// any the process was started with.
std::size_t descriptors_open(rlim_t limit) {
  std::size_t open = 0;
  if (DIR* fds = opendir("/proc/self/fd")) {
    while (const dirent* d = readdir(fds))
      open += d->d_name[0] != '.';
    closedir(fds);
    return open - 1;  // the listing's own
  }
  const int most = static_cast<int>(std::min<rlim_t>(limit, 4096));
  for (int fd = 0; fd < most; ++fd)
    open += fcntl(fd, F_GETFD) != -1;
  return open;
}

}  // namespace

DescriptorRoom descriptor_room(int jobs) {
  // Many systems start a process with a low soft limit under a high hard
  // one; a deep tree walks faster with many directories kept open.
  rlimit limit;
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
    return share_descriptors(64, jobs);
  const rlim_t wanted = std::min<rlim_t>(limit.rlim_max, 65536);
  if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < wanted) {
    rlimit raised = limit;
    raised.rlim_cur = wanted;
    if (setrlimit(RLIMIT_NOFILE, &raised) == 0)
      limit = raised;
  }
  const rlim_t have = limit.rlim_cur == RLIM_INFINITY ? 65536 : limit.rlim_cur;
  const std::size_t open = descriptors_open(have);
  // A few for the system's own needs (a thread's start, the C library).
  constexpr std::size_t kMargin = 4;
  const std::size_t room = static_cast<std::size_t>(have) > open + kMargin
                               ? static_cast<std::size_t>(have) - open - kMargin
                               : 0;
  return share_descriptors(room, jobs);
}

}  // namespace osklet_files
