#include "osklet-files/descriptor_room.h"

namespace osklet_files {

// Nothing is held open for a directory, only its path's memory; and
// handles have no low limit.
DescriptorRoom descriptor_room(int jobs) {
  return {1024, static_cast<std::size_t>(jobs > 0 ? jobs : 1)};
}

}  // namespace osklet_files
