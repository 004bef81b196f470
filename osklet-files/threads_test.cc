// The mutex and the condition under contention: what one thread changes
// under the lock another sees whole, and no notice is lost, whether it is
// given with the lock held or after it is given up (as the walk gives its
// wake-ups). A lost one leaves a thread asleep and the test never ends.

#include "osklet-files/threads.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

namespace {

using osklet_files::Condition;
using osklet_files::Locked;
using osklet_files::Mutex;
using osklet_files::ThreadGroup;

constexpr int kThreads = 8;

TEST(Threads, TheMutexKeepsEachChangeWhole) {
  struct Shared {
    Mutex lock;
    // Not atomic: only the mutex keeps the two in step.
    long count = 0;
    long twice = 0;
    bool torn = false;
  } shared;
  constexpr long kEach = 50000;
  {
    ThreadGroup group;
    for (int t = 0; t < kThreads; ++t)
      ASSERT_TRUE(group.start(
          [](void* s) {
            Shared& shared = *static_cast<Shared*>(s);
            for (long i = 0; i < kEach; ++i) {
              Locked held(shared.lock);
              if (shared.twice != 2 * shared.count)
                shared.torn = true;
              ++shared.count;
              shared.twice += 2;
            }
          },
          &shared));
  }
  EXPECT_FALSE(shared.torn);
  EXPECT_EQ(shared.count, kThreads * kEach);
}

// Items handed from producers to consumers through one condition, with
// notify_one for each, then notify_all for the end; a consumer that
// misses a notice sleeps with items left and the run never ends.
TEST(Threads, NoNoticeIsLost) {
  struct Shared {
    Mutex lock;
    Condition ready;
    long queued = 0;
    long taken = 0;
    int producing = kThreads / 2;
    bool after_unlock = false;
  };
  constexpr long kEach = 20000;
  for (const bool after_unlock : {false, true}) {
    Shared shared;
    shared.after_unlock = after_unlock;
    {
      ThreadGroup group;
      for (int t = 0; t < kThreads / 2; ++t) {
        ASSERT_TRUE(group.start(
            [](void* s) {
              Shared& shared = *static_cast<Shared*>(s);
              for (long i = 0; i < kEach; ++i) {
                shared.lock.lock();
                ++shared.queued;
                const bool last = i + 1 == kEach && --shared.producing == 0;
                if (!shared.after_unlock) {
                  last ? shared.ready.notify_all() : shared.ready.notify_one();
                  shared.lock.unlock();
                } else {
                  shared.lock.unlock();
                  last ? shared.ready.notify_all() : shared.ready.notify_one();
                }
              }
            },
            &shared));
        ASSERT_TRUE(group.start(
            [](void* s) {
              Shared& shared = *static_cast<Shared*>(s);
              Locked held(shared.lock);
              for (;;) {
                while (shared.queued == 0 && shared.producing > 0)
                  shared.ready.wait(shared.lock);
                if (shared.queued == 0)
                  return;
                --shared.queued;
                ++shared.taken;
              }
            },
            &shared));
      }
    }
    EXPECT_EQ(shared.taken, kThreads / 2 * kEach) << after_unlock;
    EXPECT_EQ(shared.queued, 0) << after_unlock;
  }
}

// Two threads taking turns, each waking the other: every turn waits for a
// notice, so one lost stops both.
TEST(Threads, TurnsTakenInStep) {
  struct Shared {
    Mutex lock;
    Condition changed;
    int turn = 0;
    long passes = 0;
  } shared;
  constexpr long kPasses = 10000;
  struct Player {
    Shared* shared;
    int me;
  };
  Player players[2] = {{&shared, 0}, {&shared, 1}};
  {
    ThreadGroup group;
    for (Player& p : players)
      ASSERT_TRUE(group.start(
          [](void* context) {
            const Player& p = *static_cast<Player*>(context);
            Shared& shared = *p.shared;
            Locked held(shared.lock);
            for (long i = 0; i < kPasses; ++i) {
              while (shared.turn != p.me)
                shared.changed.wait(shared.lock);
              shared.turn = 1 - p.me;
              ++shared.passes;
              shared.changed.notify_one();
            }
          },
          &p));
  }
  EXPECT_EQ(shared.passes, 2 * kPasses);
}

}  // namespace
