// What a walk may hold open at once: how many directories it keeps open
// for entries still to be opened (a deeper tree has those of its
// shallowest levels opened again when their turn comes), and how many
// tasks that open a file or a directory it hands out at once. One header;
// the platform half is descriptor_room-posix.cc or descriptor_room-win32.cc.
#pragma once

#include <cstddef>

namespace osklet_files {

struct DescriptorRoom {
  std::size_t directories_kept_open;
  std::size_t tasks_at_once;
};

// For `jobs` workers. On POSIX this raises the limit of open descriptors as
// far as the system lets it; under a low one the walk keeps to what is left
// of it, so that a low limit costs speed and never a file.
DescriptorRoom descriptor_room(int jobs);

// Within `room` descriptors: the directories kept open may reach twice
// their number while those whose entries come soon stay open (walk.cc);
// each task holds one of its own, keeps its directory open and may read
// an ignore file as it lists one; one more task goes to the head of the
// output whatever the bound; and a climb back up holds two for a moment.
DescriptorRoom share_descriptors(std::size_t room, int jobs);

}  // namespace osklet_files
