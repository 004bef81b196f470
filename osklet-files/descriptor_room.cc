#include "osklet-files/descriptor_room.h"

#include <algorithm>

namespace osklet_files {

DescriptorRoom share_descriptors(std::size_t room, int jobs) {
  const std::size_t workers = static_cast<std::size_t>(std::max(jobs, 1));
  const std::size_t for_tasks = 3 * (workers + 1) + 2;
  constexpr std::size_t kFewest = 16;
  constexpr std::size_t kMost = 4096;
  // Room enough: every worker at once, and a quarter of the rest for the
  // directories (which may reach twice their number).
  if (room >= for_tasks + 2 * kFewest)
    return {std::min(kMost, (room - for_tasks) / 4), workers};
  // Too little: an eighth for the directories, and as many tasks at once
  // as the rest holds.
  const std::size_t kept = std::max<std::size_t>(1, room / 8);
  const std::size_t left = room > 2 * kept + 5 ? room - 2 * kept - 5 : 0;
  return {kept, std::clamp<std::size_t>(left / 3, 1, workers)};
}

}  // namespace osklet_files
