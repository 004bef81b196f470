/*
 * Drives threads through the cycle that OrderedOutput asks for: reserve a slot, take the next
 * number, write the item's lines, finish it. Captured turns descriptors 1 and 2 to temporary files
 * meanwhile, and the tests compare what landed there, and the fault and failure flags, with what
 * was prepared beforehand. The threads share a counter under a mutex, while the prepared lines are
 * complete before a thread starts and need no lock.
 */
#include "osklet-files/ordered_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "osklet-files/threads.h"

namespace {

using osklet_files::Failure;
using osklet_files::OrderedOutput;

// Writes exactly the size given to write_line and returns the end of what it wrote; `context` is
// the line itself, which outlives the call.
char* copy_line(char* into, const void* context) {
  const std::string& line = *static_cast<const std::string*>(context);
  std::memcpy(into, line.data(), line.size());
  return into + line.size();
}

// Standard output and error go to files while the items are written.
class Captured {
 public:
  Captured() {
    const char* base = std::getenv("TEST_TMPDIR");
    for (int i = 0; i < 2; ++i) {
      path_[i] = std::string(base ? base : "/tmp") + "/ordered.XXXXXX";
      // mkstemp puts the real name in place of the X's in path_ itself, which end() later opens
      // and unlinks.
      const int fd = mkstemp(path_[i].data());
      // Kept before dup2 replaces the stream, or there would be nothing to put back.
      saved_[i] = dup(1 + i);
      dup2(fd, 1 + i);
      close(fd);
    }
  }
  // Puts the streams back and returns what went to them.
  std::string end(int stream) {
    // The first call puts both streams back, whichever is asked for; the -1 left in saved_ makes
    // later calls only read.
    if (saved_[0] >= 0) {
      for (int i = 0; i < 2; ++i) {
        dup2(saved_[i], 1 + i);
        close(saved_[i]);
        saved_[i] = -1;
      }
    }
    std::string text;
    // Opened anew by name, so that reading begins at offset 0 and not where the writing stopped.
    const int fd = open(path_[stream].c_str(), O_RDONLY);
    char block[65536];
    ssize_t n;
    while ((n = read(fd, block, sizeof block)) > 0)
      text.append(block, static_cast<std::size_t>(n));
    close(fd);
    unlink(path_[stream].c_str());
    return text;
  }
  // Puts the streams back and removes the files also when a failed ASSERT leaves the test early.
  // After an earlier end() the file is gone, so open fails and the read loop ends at once.
  ~Captured() {
    end(0);
    end(1);
  }

 private:
  std::string path_[2];
  int saved_[2] = {-1, -1};
};

// Items of every size, from none to many times a slot, finished by
// several threads in whatever order the threads run: the output and the
// messages come in the items' order, and each slot stays within its cap.
TEST(OrderedOutput, WritesItemsInTheirOrderWhateverOrderTheyFinishIn) {
  constexpr int kItems = 400;
  // A fixed seed: each run checks the same items.
  std::mt19937 random(7);
  std::vector<std::vector<std::string>> lines(kItems);
  std::vector<bool> fails(kItems);
  std::string expected_out, expected_err;
  for (int i = 0; i < kItems; ++i) {
    const int count = random() % 4 == 0 ? 0 : static_cast<int>(random() % 40);
    for (int k = 0; k < count; ++k) {
      // Now and then a line longer than a slot.
      const std::size_t length = random() % 60 == 0 ? 100 : random() % 30;
      lines[i].push_back("item" + std::to_string(i) + ":" +
                         std::string(length, 'x') + "\n");
      expected_out += lines[i].back();
    }
    fails[i] = random() % 10 == 0;
    if (fails[i])
      expected_err += "osklet-files: item" + std::to_string(i) +
                      ": line 3 is longer than 2147483647 bytes\n";
  }

  // One thread, as many threads as slots, and more: with 8 threads at least five are without a
  // slot at any moment.
  for (int threads : {1, 3, 8}) {
    std::string out, err;
    bool faults = false, failures = false;
    {
      Captured captured;
      osklet_files::StandardOutput standard;
      standard.start();
      // Few slots of 64 bytes: items wait for their turn and for slots.
      OrderedOutput ordered(standard, 3, 64);
      ASSERT_TRUE(ordered.create());
      osklet_files::Mutex lock;
      int next = 0;
      std::vector<std::thread> workers;
      for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
          std::mt19937 pause(static_cast<unsigned>(t));
          for (;;) {
            // Before the number is taken: otherwise items 1 to 3 could fill the three slots and
            // wait for item 0, whose worker would wait for a slot in turn.
            ordered.reserve();
            int number;
            {
              osklet_files::Locked held(lock);
              number = next < kItems ? next++ : -1;
            }
            if (number < 0) {
              // A worker still waiting in reserve() needs this slot to find out that the items are
              // used up; without it the joins below could wait forever.
              ordered.unreserve();
              return;
            }
            // Declared before the item, which is given a view of it, and so destroyed after it.
            const std::string name = "item" + std::to_string(number);
            OrderedOutput::Item item(ordered, number, name);
            for (const std::string& line : lines[number]) {
              if (pause() % 8 == 0)
                std::this_thread::yield();
              item.write_line(line.size(), copy_line, &line);
            }
            Failure failure;
            if (fails[number]) {
              failure.kind = Failure::Kind::line_too_long;
              failure.line = 3;
            }
            item.finish(failure);
          }
        });
      }
      // Joined before the flags are read: they are plain bools that the workers write.
      for (std::thread& w : workers)
        w.join();
      // Pushes out what is still held while descriptor 1 is the temporary file; after end() it
      // would go to the real output.
      standard.flush();
      faults = ordered.faults();
      failures = ordered.failures();
      out = captured.end(0);
      err = captured.end(1);
    }
    EXPECT_EQ(out, expected_out) << threads << " threads";
    EXPECT_EQ(err, expected_err) << threads << " threads";
    EXPECT_TRUE(faults);
    EXPECT_TRUE(failures);
  }
}

// Five items pass through two slots on one thread, so finish() must free the slot of an item
// without output too, or the third reserve() would never return.
TEST(OrderedOutput, TellsNoFaultWithoutALine) {
  Captured captured;
  osklet_files::StandardOutput standard;
  standard.start();
  OrderedOutput ordered(standard, 2);
  ASSERT_TRUE(ordered.create());
  for (int i = 0; i < 5; ++i) {
    ordered.reserve();
    OrderedOutput::Item item(ordered, i, "x");
    item.finish(Failure());
  }
  EXPECT_FALSE(ordered.faults());
  EXPECT_FALSE(ordered.failures());
  EXPECT_EQ(captured.end(0), "");
}

}  // namespace
