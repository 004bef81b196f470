#include "osklet-files/descriptor_room.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace {

using osklet_files::DescriptorRoom;
using osklet_files::share_descriptors;

// Whatever the room, what a walk may hold at its worst fits in it: the
// directories kept open, up to twice their number, three for each task at
// once and for the head's beyond them, and two for a climb. A walk always
// has a task and a directory.
TEST(DescriptorRoom, WhatTheWalkMayHoldFitsTheRoom) {
  struct Case {
    std::size_t room;
    int jobs;
  };
  for (const Case c : {Case{57, 48}, Case{57, 200}, Case{57, 1}, Case{20, 4},
                       Case{10, 8}, Case{1017, 12}, Case{1017, 1024},
                       Case{19993, 12}, Case{19993, 1024}, Case{65529, 1024},
                       Case{130, 40}, Case{131, 40}}) {
    const DescriptorRoom r = share_descriptors(c.room, c.jobs);
    const std::size_t worst =
        2 * r.directories_kept_open + 3 * (r.tasks_at_once + 1) + 2;
    EXPECT_LE(worst, c.room) << c.room << " for " << c.jobs;
    EXPECT_GE(r.tasks_at_once, 1u) << c.room << " for " << c.jobs;
    EXPECT_LE(r.tasks_at_once, static_cast<std::size_t>(c.jobs));
    EXPECT_GE(r.directories_kept_open, 1u) << c.room << " for " << c.jobs;
  }
}

// With room enough every worker has a task and the directories stay many;
// at a limit of 64 descriptors, 48 workers still share a good part of it.
TEST(DescriptorRoom, LimitsTheTasksOnlyWhenTheRoomIsShort) {
  EXPECT_EQ(share_descriptors(19993, 12).tasks_at_once, 12u);
  EXPECT_EQ(share_descriptors(19993, 12).directories_kept_open, 4096u);
  EXPECT_EQ(share_descriptors(1017, 12).tasks_at_once, 12u);
  EXPECT_GE(share_descriptors(1017, 12).directories_kept_open, 200u);
  EXPECT_EQ(share_descriptors(19993, 1024).tasks_at_once, 1024u);
  const DescriptorRoom low = share_descriptors(57, 48);
  EXPECT_GE(low.tasks_at_once, 10u);
  EXPECT_LT(low.tasks_at_once, 48u);
  EXPECT_GE(low.directories_kept_open, 4u);
}

}  // namespace
