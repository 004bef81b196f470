// The walk and its workers in this process, over real trees, with standard
// output and error caught in files: the order of the output whatever the
// workers do first, and the bounds of the walk (output held, nodes ahead of
// the head, directories kept open) set small enough that every wait and
// every reopening happens. Also run under ThreadSanitizer.

#include "osklet-files/walk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "osklet-files/path_source.h"
#include "osklet-files/standard_output.h"
#include "osklet-files/workers.h"
#include "tests/support/reference_check.h"
#include "tests/support/subprocess.h"
#include "tests/support/temp_tree.h"
#include "tests/support/walk_order.h"

namespace {

namespace fs = std::filesystem;
using osklet_files::WalkHooks;
using osklet_files::WalkLimits;
using subprocess::read_file;

// Standard output and error go to files while the walk runs.
class Captured {
 public:
  Captured() {
    const char* base = std::getenv("TEST_TMPDIR");
    for (int i = 0; i < 2; ++i) {
      path_[i] = std::string(base ? base : "/tmp") + "/walk.XXXXXX";
      const int fd = mkstemp(path_[i].data());
      saved_[i] = dup(1 + i);
      dup2(fd, 1 + i);
      close(fd);
    }
  }
  ~Captured() { end(); }

  // Puts the streams back; what went to them.
  void end() {
    if (saved_[0] < 0)
      return;
    for (int i = 0; i < 2; ++i) {
      dup2(saved_[i], 1 + i);
      close(saved_[i]);
      saved_[i] = -1;
      text_[i] = read_file(path_[i]);
      unlink(path_[i].c_str());
    }
  }
  const std::string& out() const { return text_[0]; }
  const std::string& err() const { return text_[1]; }

 private:
  std::string path_[2];
  std::string text_[2];
  int saved_[2] = {-1, -1};
};

struct Result {
  std::string out, err;
  bool faults = false;
  bool failures = false;
};

Result run_walk(const std::vector<std::string>& paths, int jobs,
                const WalkLimits& limits = {},
                const WalkHooks* hooks = nullptr) {
  const std::vector<std::string_view> views(paths.begin(), paths.end());
  Result result;
  Captured captured;
  {
    osklet_files::StandardOutput out;
    out.start();
    osklet_files::PathSource source(views);
    WalkLimits own = limits;
    own.descend = jobs > 1;
    osklet_files::Walk walk(source, out, own);
    osklet_files::Workers(walk, jobs, false, nullptr, hooks).run();
    out.flush();
    result.faults = walk.faults();
    result.failures = walk.failures();
  }
  captured.end();
  result.out = captured.out();
  result.err = captured.err();
  return result;
}

// What osklet writes for `text`, each line named `name`: worked out by the
// plain reference check, once for each distinct text.
class Expected {
 public:
  std::string of(const std::string& name, const std::string& text) {
    auto [at, added] = cache_.try_emplace(text);
    if (added)
      at->second = reference_check::file_diagnostics(text);
    std::string named;
    const std::string& lines = at->second;
    for (std::size_t start = 0; start < lines.size();) {
      const std::size_t end = lines.find('\n', start) + 1;
      named += name + lines.substr(start + 1, end - start - 1);
      start = end;
    }
    return named;
  }

 private:
  std::map<std::string, std::string> cache_;
};

std::string expected_walk(const temp_tree::Tree& tree, Expected& expected) {
  std::vector<std::pair<std::string, std::string>> files;
  walk_order::files_of(tree.root(), tree.root(), files);
  std::string out;
  for (const auto& [path, shown] : files)
    out += expected.of(shown, read_file(path));
  return out;
}

// One fault a file: its name comes out once, in the walk's order.
const std::string kOneFault = "a\tb\n";
std::vector<std::string> names_in(const std::string& out) {
  std::vector<std::string> names;
  for (std::size_t start = 0; start < out.size();) {
    const std::size_t end = out.find('\n', start) + 1;
    const std::string line = out.substr(start, end - start);
    names.push_back(line.substr(0, line.rfind(":1:2:")));
    start = end;
  }
  return names;
}

// A directory's entries in byte order, each subdirectory walked at the
// place of its name: "a" (a folder) before "a-b.e" before "a.e", upper case
// before lower, high bytes last.
TEST(Walk, GivesTheTreeDepthFirstInByteOrder) {
  temp_tree::Tree tree;
  tree.folder("a");
  tree.file("a/z.e", kOneFault);
  tree.file("a-b.e", kOneFault);
  tree.file("a.e", kOneFault);
  tree.file("B.e", kOneFault);
  tree.file("b.e", kOneFault);
  tree.file("\xc3\xa9.e", kOneFault);
  tree.folder("a/deep");
  tree.file("a/deep/x.e", kOneFault);
  tree.file("a/0.e", kOneFault);
  const std::string r = tree.root();
  for (int jobs : {1, 3}) {
    const Result result = run_walk({r}, jobs);
    EXPECT_EQ(names_in(result.out),
              (std::vector<std::string>{r + "/B.e", r + "/a/0.e",
                                        r + "/a/deep/x.e", r + "/a/z.e",
                                        r + "/a-b.e", r + "/a.e", r + "/b.e",
                                        r + "/\xc3\xa9.e"}));
    EXPECT_TRUE(result.faults);
    EXPECT_FALSE(result.failures);
  }
}

TEST(Walk, TakesOnlyWhatAWalkShould) {
  temp_tree::Tree tree;
  tree.file("keep.e", kOneFault);
  tree.file(".hidden.e", kOneFault);
  tree.folder(".hidden");
  tree.file(".hidden/in.e", kOneFault);
  tree.file("notes.txt", kOneFault);
  tree.file("x.e.orig", kOneFault);
  tree.file("E.E", kOneFault);
  tree.folder("sub.e");  // a directory, whatever its name
  tree.file("sub.e/in.e", kOneFault);
  tree.fifo("pipe.e");
  tree.link("keep.e", "link.e");
  tree.folder("target");
  tree.file("target/t.e", kOneFault);
  tree.link("target", "linked");
  const std::string r = tree.root();
  EXPECT_EQ(names_in(run_walk({r}, 2).out),
            (std::vector<std::string>{r + "/keep.e", r + "/sub.e/in.e",
                                      r + "/target/t.e"}));
}

// The folders "a", "b" and "c" of three files each and a file after them:
// the listing of "a" is held back until everything else is checked, and
// still its files come first.
TEST(Walk, KeepsTheOrderWhenAListingIsHeldBack) {
  temp_tree::Tree tree;
  std::vector<std::string> others;
  for (const char* folder : {"a", "b", "c"}) {
    tree.folder(folder);
    for (const char* file : {"1.e", "2.e", "3.e"}) {
      const std::string name = std::string(folder) + "/" + file;
      tree.file(name, kOneFault);
      if (folder != std::string("a"))
        others.push_back(tree.at(name));
    }
  }
  tree.file("x.e", kOneFault);
  others.push_back(tree.at("x.e"));

  struct HoldBack {
    std::string held;
    std::set<std::string> waited_for;
    std::mutex lock;
    std::condition_variable changed;
    bool timed_out = false;
  };
  WalkHooks hooks;
  hooks.begin = [](void* context, WalkHooks::Step step,
                   std::string_view name) {
    HoldBack& h = *static_cast<HoldBack*>(context);
    if (step != WalkHooks::Step::list || name != h.held)
      return;
    std::unique_lock<std::mutex> held(h.lock);
    // Long enough that only a walk that cannot go on without "a" fails.
    h.timed_out = !h.changed.wait_for(held, std::chrono::seconds(60),
                                      [&] { return h.waited_for.empty(); });
  };
  hooks.end = [](void* context, WalkHooks::Step step, std::string_view name) {
    HoldBack& h = *static_cast<HoldBack*>(context);
    if (step != WalkHooks::Step::check)
      return;
    std::lock_guard<std::mutex> held(h.lock);
    h.waited_for.erase(std::string(name));
    h.changed.notify_all();
  };
  for (int jobs : {2, 4, 8}) {
    HoldBack hold;
    hold.held = tree.at("a");
    hold.waited_for.insert(others.begin(), others.end());
    hooks.context = &hold;
    const Result result = run_walk({tree.root()}, jobs, {}, &hooks);
    EXPECT_FALSE(hold.timed_out) << "-j " << jobs;
    std::vector<std::string> order;
    for (const char* name : {"a/1.e", "a/2.e", "a/3.e", "b/1.e", "b/2.e",
                             "b/3.e", "c/1.e", "c/2.e", "c/3.e", "x.e"})
      order.push_back(tree.at(name));
    EXPECT_EQ(names_in(result.out), order) << "-j " << jobs;
  }
}

// Random text of the bytes the rules and the reader care about; now and
// then a file of nearly all faults, whose output passes what a file may
// hold before its turn.
std::string random_text(std::mt19937& random) {
  static const char bytes[] = {'\t', ' ', '-', '\r', '\n', 'a',
                               'Z',  '\0', ' ', '\t', '\n', ' '};
  std::string text;
  if (random() % 6 == 0) {
    for (std::size_t i = 0; i < 2000; ++i)
      text += i % 61 == 0 ? '\n' : ' ';
    return text;
  }
  const std::size_t size = random() % 300;
  for (std::size_t i = 0; i < size; ++i)
    text += bytes[random() % sizeof bytes];
  return text;
}

// A tree of folders in folders, beside a chain of folders 40 deep with a
// file before and after each next folder's name, checked with bounds a
// few bytes or nodes wide: every output waits for its turn, the pool runs
// dry, the workers wait for the head, and the chain's directories are let
// go and opened again. The output is what osklet gives for each file.
TEST(Walk, GivesTheSameOutputWithTheSmallestBounds) {
  std::mt19937 random(11);
  temp_tree::Tree tree;
  std::vector<std::string> folders = {""};
  for (int i = 0; i < 150; ++i) {
    const std::string& parent = folders[random() % folders.size()];
    const std::string name =
        (parent.empty() ? "" : parent + "/") + "n" + std::to_string(i);
    if (random() % 4 == 0) {
      tree.folder(name);
      folders.push_back(name);
    } else {
      tree.file(name + ".e", random_text(random));
    }
  }
  std::string chain = "chain";
  tree.folder(chain);
  for (int level = 0; level < 40; ++level) {
    tree.file(chain + "/a.e", random_text(random));
    tree.file(chain + "/z.e", random_text(random));
    chain += "/d";
    tree.folder(chain);
  }
  Expected expected;
  const std::string want = expected_walk(tree, expected);
  ASSERT_GT(want.size(), 100000u);

  WalkLimits tiny;
  tiny.chunk_size = 64;
  tiny.most_held = 256;
  tiny.item_most_held = 128;
  tiny.most_ahead = 3;
  tiny.directories_kept_open = 2;
  for (int jobs : {1, 2, 5, 16}) {
    for (const WalkLimits& limits : {tiny, WalkLimits()}) {
      const Result result = run_walk({tree.root()}, jobs, limits);
      EXPECT_TRUE(result.out == want)
          << "-j " << jobs << ", chunks of " << limits.chunk_size;
      EXPECT_EQ(result.err, "");
      EXPECT_TRUE(result.faults);
    }
  }
}

// A file swapped for a FIFO between its folder's listing and its opening
// is told and the walk goes on: nobody ever writes to the FIFO. Should the
// open wait for a writer, a guard lets it go after a minute, and the run
// then fails for the missing message.
TEST(Walk, TellsAFileSwappedForAFifoAndGoesOn) {
  temp_tree::Tree tree;
  tree.file("a.e", kOneFault);
  tree.file("swapped.e", kOneFault);
  tree.file("z.e", kOneFault);
  struct Swap {
    std::string folder, file;
    std::mutex lock;
    std::condition_variable changed;
    bool ended = false;
  };
  WalkHooks hooks;
  hooks.end = [](void* context, WalkHooks::Step step, std::string_view name) {
    Swap& s = *static_cast<Swap*>(context);
    if (step != WalkHooks::Step::list || name != s.folder)
      return;
    ASSERT_EQ(unlink(s.file.c_str()), 0);
    ASSERT_EQ(mkfifo(s.file.c_str(), 0644), 0);
  };
  for (int jobs : {1, 3}) {
    tree.file("swapped.e", kOneFault);
    Swap swap;
    swap.folder = tree.root();
    swap.file = tree.at("swapped.e");
    hooks.context = &swap;
    std::thread guard([&swap] {
      std::unique_lock<std::mutex> held(swap.lock);
      if (!swap.changed.wait_for(held, std::chrono::seconds(60),
                                 [&] { return swap.ended; })) {
        const int fd = open(swap.file.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
          close(fd);
      }
    });
    const Result result = run_walk({tree.root()}, jobs, {}, &hooks);
    {
      std::lock_guard<std::mutex> held(swap.lock);
      swap.ended = true;
      swap.changed.notify_all();
    }
    guard.join();
    EXPECT_EQ(names_in(result.out),
              (std::vector<std::string>{tree.at("a.e"), tree.at("z.e")}))
        << "-j " << jobs;
    EXPECT_EQ(result.err, "osklet-files: " + tree.at("swapped.e") +
                              ": no longer a regular file\n")
        << "-j " << jobs;
    EXPECT_TRUE(result.failures);
    unlink(tree.at("swapped.e").c_str());
  }
}

// Memory short as a folder is listed: with another worker still checking
// a file, the lister waits for that check to end and lists the folder
// again, and the output is whole; with no other worker, the folder is told
// and the walk goes on, as for any folder that cannot be read.
TEST(Walk, ListsAFolderAgainOnceMemoryComesBack) {
  const auto b = [](int i) {
    char name[16];
    std::snprintf(name, sizeof name, "b%d.e", i);
    return std::string(name);
  };
  temp_tree::Tree tree;
  tree.folder("a");
  tree.file("a/in.e", kOneFault);
  for (int i = 0; i < 20; ++i)
    tree.file(b(i), kOneFault);
  struct Short {
    std::string folder, file;
    bool every_time = false;
    std::mutex lock;
    std::condition_variable changed;
    int listings = 0;
    bool checking = false;
    bool waiting = false;
    bool timed_out = false;
  };
  WalkHooks hooks;
  hooks.begin = [](void* context, WalkHooks::Step step,
                   std::string_view name) {
    Short& s = *static_cast<Short*>(context);
    std::unique_lock<std::mutex> held(s.lock);
    // Long enough that only a walk that cannot go on waits that long.
    const auto limit = std::chrono::seconds(60);
    if (step == WalkHooks::Step::room) {
      s.waiting = true;
      s.changed.notify_all();
    } else if (step == WalkHooks::Step::check && name == s.file &&
               !s.every_time) {
      s.checking = true;
      s.changed.notify_all();
      s.timed_out |=
          !s.changed.wait_for(held, limit, [&] { return s.waiting; });
    } else if (step == WalkHooks::Step::list && name == s.folder &&
               (++s.listings == 1 || s.every_time)) {
      if (!s.every_time)
        s.timed_out |=
            !s.changed.wait_for(held, limit, [&] { return s.checking; });
      held.unlock();
      throw std::bad_alloc();
    }
  };
  hooks.end = nullptr;

  Short again;
  again.folder = tree.at("a");
  again.file = tree.at(b(0));
  hooks.context = &again;
  Result result = run_walk({tree.root()}, 4, {}, &hooks);
  EXPECT_FALSE(again.timed_out);
  EXPECT_TRUE(again.waiting);
  EXPECT_EQ(again.listings, 2);
  std::vector<std::string> all = {tree.at("a/in.e")};
  for (int i : {0, 1, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 2, 3, 4, 5, 6,
                7, 8, 9})
    all.push_back(tree.at(b(i)));
  EXPECT_EQ(names_in(result.out), all);
  EXPECT_EQ(result.err, "");
  EXPECT_FALSE(result.failures);

  Short never;
  never.folder = tree.at("a");
  never.every_time = true;
  hooks.context = &never;
  result = run_walk({tree.root()}, 1, {}, &hooks);
  all.erase(all.begin());
  EXPECT_EQ(names_in(result.out), all);
  EXPECT_EQ(result.err, "osklet-files: " + tree.at("a") +
                            ": Cannot allocate memory\n");
  EXPECT_TRUE(result.failures);
}

}  // namespace
