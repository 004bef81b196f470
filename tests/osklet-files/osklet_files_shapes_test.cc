// osklet-files end to end on trees of the shapes that strain a walk: one
// folder of 20,000 files, a chain of folders 5,000 deep whose deepest
// paths are far longer than the system takes in one call, and a wide
// folder at the bottom of the chain. Each file's lines are osklet's own,
// osklet run once for each distinct text.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <cstdio>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/osklet-files/tool_runs.h"
#include "tests/support/sanitizers.h"
#include "tests/support/subprocess.h"
#include "tests/support/temp_tree.h"
#include "tests/support/walk_order.h"

namespace {

using subprocess::Result;

void check(bool ok, const char* what) {
  if (!ok)
    throw std::runtime_error(what);
}

// Writes `text` to `name` in the directory `at`.
void put_file(int at, const std::string& name, const std::string& text) {
  const int fd = openat(at, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  check(fd >= 0, "openat");
  check(write(fd, text.data(), text.size()) ==
            static_cast<ssize_t>(text.size()),
        "write");
  close(fd);
}

// Removes a chain of folders "d" under `top` and what each level holds
// (files, and folders of files), through descriptors and one level at a
// time: down to the bottom, then up through "..", two descriptors at most
// whatever the depth. A removal by paths would take the square of it.
void remove_chain(const std::string& top) {
  int at = open(top.c_str(), O_RDONLY | O_DIRECTORY);
  if (at < 0)
    return;
  std::size_t depth = 0;
  for (int next; (next = openat(at, "d", O_RDONLY | O_DIRECTORY)) >= 0;
       ++depth) {
    close(at);
    at = next;
  }
  for (;;) {
    unlinkat(at, "d", AT_REMOVEDIR);
    DIR* entries = fdopendir(dup(at));
    std::vector<std::string> files, folders;
    while (const dirent* e = entries != nullptr ? readdir(entries) : nullptr) {
      const std::string name = e->d_name;
      if (name != "." && name != "..")
        (e->d_type == DT_DIR ? folders : files).push_back(name);
    }
    if (entries != nullptr)
      closedir(entries);
    for (const std::string& name : files)
      unlinkat(at, name.c_str(), 0);
    for (const std::string& name : folders) {
      const int folder = openat(at, name.c_str(), O_RDONLY | O_DIRECTORY);
      DIR* inside = folder >= 0 ? fdopendir(folder) : nullptr;
      while (const dirent* e = inside != nullptr ? readdir(inside) : nullptr)
        if (e->d_type != DT_DIR)
          unlinkat(folder, e->d_name, 0);
      if (inside != nullptr)
        closedir(inside);
      unlinkat(at, name.c_str(), AT_REMOVEDIR);
    }
    if (depth-- == 0)
      break;
    const int up = openat(at, "..", O_RDONLY | O_DIRECTORY);
    close(at);
    if (up < 0)
      return;
    at = up;
  }
  close(at);
}

// A few texts, clean and faulty, that the files share.
struct Texts {
  explicit Texts(unsigned seed) {
    std::mt19937 random(seed);
    static const char bytes[] = {'\t', ' ', '-', '\r', '\n', 'a', 'Z', ' '};
    for (int i = 0; i < 24; ++i) {
      std::string text;
      const std::size_t size = random() % 400;
      for (std::size_t k = 0; k < size; ++k)
        text += bytes[random() % sizeof bytes];
      faulty.push_back(text);
    }
    clean = {"", "class A\n", "\tx -- a  b\n\t\ty\n", "-- \t\n"};
  }
  std::vector<std::string> faulty;
  std::vector<std::string> clean;
};

// The tree and the output osklet-files should give for it: files made here
// in the walk's order, so that the expected output grows with the tree.
//
//   deep/a.e, deep/d/, deep/z.e   and so on, 5,000 levels of "d", a.e and
//                                 z.e at every tenth and at the first and
//                                 last few; at the bottom, e/ of 1,000
//                                 files
//   wide/                         20,000 files
//
// Made and removed through descriptors, one level at a time: no path to
// the deepest files is short enough to open.
class ShapedTree {
 public:
  static constexpr int kWide = 20000;
  static constexpr int kDeep = 5000;
  static constexpr int kWideAtTheBottom = 1000;

  ShapedTree() : texts_(3) {
    std::mt19937 random(17);
    const int top = open(tree_.root().c_str(), O_RDONLY | O_DIRECTORY);
    check(top >= 0, "open");
    std::string shown = tree_.root() + "/deep";
    int at = enter(top, "deep");
    // Each z.e comes out after the whole chain below it.
    std::vector<std::string> after_the_chain;
    for (int level = 0; level < kDeep; ++level) {
      // Faults near the top, half-way and at the bottom; clean text
      // elsewhere, or the long names would make gigabytes of output.
      const bool faulty =
          level < 2 || level == kDeep / 2 || level >= kDeep - 2;
      if (faulty || level % 10 == 0) {
        const std::string& a =
            faulty ? pick_faulty(random) : pick_clean(random);
        const std::string& z =
            faulty ? pick_faulty(random) : pick_clean(random);
        add(at, shown, "a.e", a);
        put_file(at, "z.e", z);
        after_the_chain.push_back(outputs_.of(z, shown + "/z.e"));
      }
      if (level + 1 < kDeep) {
        const int next = enter(at, "d");
        close(at);
        at = next;
        shown += "/d";
      }
    }
    const int bottom = enter(at, "e");
    for (int i = 0; i < kWideAtTheBottom; ++i)
      add(bottom, shown + "/e", numbered(i), pick_faulty(random));
    close(bottom);
    close(at);
    for (auto z = after_the_chain.rbegin(); z != after_the_chain.rend(); ++z)
      expected_ += *z;
    deepest_ = shown;

    const int wide = enter(top, "wide");
    for (int i = 0; i < kWide; ++i)
      add(wide, tree_.root() + "/wide", numbered(i),
          i % 3 == 0 ? pick_faulty(random) : pick_clean(random));
    close(wide);
    close(top);
  }

  // The chain goes first, level by level from the bottom up.
  ~ShapedTree() { remove_chain(tree_.root() + "/deep"); }

  const std::string& root() const { return tree_.root(); }
  const std::string& expected() const { return expected_; }
  const std::string& deepest() const { return deepest_; }

 private:
  static int enter(int at, const char* name) {
    check(mkdirat(at, name, 0755) == 0, "mkdirat");
    const int fd = openat(at, name, O_RDONLY | O_DIRECTORY);
    check(fd >= 0, "openat");
    return fd;
  }
  void add(int at, const std::string& shown, const std::string& name,
           const std::string& text) {
    put_file(at, name, text);
    expected_ += outputs_.of(text, shown + "/" + name);
  }
  static std::string numbered(int i) {
    char name[16];
    std::snprintf(name, sizeof name, "f%05d.e", i);
    return name;
  }
  const std::string& pick_faulty(std::mt19937& random) {
    return texts_.faulty[random() % texts_.faulty.size()];
  }
  const std::string& pick_clean(std::mt19937& random) {
    return texts_.clean[random() % texts_.clean.size()];
  }

  temp_tree::Tree tree_;
  Texts texts_;
  tool_runs::OskletOutputs outputs_;
  std::string expected_;
  std::string deepest_;
};

// Where two outputs part, for a message shorter than the outputs.
std::string first_difference(const std::string& got, const std::string& want) {
  std::size_t at = 0;
  while (at < got.size() && at < want.size() && got[at] == want[at])
    ++at;
  const std::size_t from = at - std::min<std::size_t>(at, 60);
  return "they part at byte " + std::to_string(at) + " of " +
         std::to_string(want.size()) + ": got \"" + got.substr(from, 120) +
         "\", expected \"" + want.substr(from, 120) + "\"";
}

TEST(OskletFilesShapes, WalksWideAndDeepTreesAsOskletChecksEachFile) {
  const ShapedTree tree;
  ASSERT_GT(tree.deepest().size(), static_cast<std::size_t>(2 * PATH_MAX));
  for (const char* jobs : {"1", "3", "16"}) {
    const Result r = tool_runs::run_files({"-j", jobs, tree.root()});
    EXPECT_TRUE(r.out == tree.expected())
        << "-j " << jobs << ": " << first_difference(r.out, tree.expected());
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 1);
  }
}

// A chain of folders, a.e before the next folder and z.e after it at each
// level, walked at a limit of 64 descriptors: the walk cannot keep the
// levels open, and opens each at most a few times. Coming back up, each
// level opens from the one below it; opened again from the top, as it
// once was, each would take a call for every level above it.
TEST(OskletFilesShapes, ADeepChainOpensEachLevelAFewTimesAtALowLimit) {
  if (std::string(STRACE_PATH).empty())
    GTEST_SKIP() << "strace not found: install " << STRACE_PACKAGE;
  // Only the calls counted stop the traced process.
  const std::vector<std::string> strace = {STRACE_PATH, "-f", "--seccomp-bpf"};
  std::vector<std::string> probe = strace;
  probe.insert(probe.end(), {"-o", "/dev/null", "true"});
  if (subprocess::run(probe).status != 0)
    GTEST_SKIP() << "strace cannot trace here (ptrace or seccomp refused)";
  constexpr int kLevels = 3000;
  temp_tree::Tree tree;
  const std::string top = tree.root() + "/chain";
  struct Removed {
    std::string top;
    ~Removed() { remove_chain(top); }
  } removed{top};
  check(mkdir(top.c_str(), 0755) == 0, "mkdir");
  int at = open(top.c_str(), O_RDONLY | O_DIRECTORY);
  check(at >= 0, "open");
  const Texts texts(5);
  tool_runs::OskletOutputs outputs;
  std::string expected;
  std::vector<std::string> after_the_chain;
  std::string shown = top;
  for (int level = 0; level < kLevels; ++level) {
    // Faults at the top and at the bottom only: the names grow long.
    const bool faulty = level < 2 || level >= kLevels - 2;
    const std::string& a = faulty ? texts.faulty[level % 24] : texts.clean[1];
    const std::string& z = faulty ? texts.faulty[(level + 7) % 24]
                                  : texts.clean[2];
    put_file(at, "a.e", a);
    put_file(at, "z.e", z);
    expected += outputs.of(a, shown + "/a.e");
    after_the_chain.push_back(outputs.of(z, shown + "/z.e"));
    if (level + 1 < kLevels) {
      check(mkdirat(at, "d", 0755) == 0, "mkdirat");
      const int next = openat(at, "d", O_RDONLY | O_DIRECTORY);
      check(next >= 0, "openat");
      close(at);
      at = next;
      shown += "/d";
    }
  }
  close(at);
  for (auto z = after_the_chain.rbegin(); z != after_the_chain.rend(); ++z)
    expected += *z;

  const std::string counts = tree.root() + "/counts";
  for (const char* jobs : {"1", "4", "16"}) {
    std::vector<std::string> traced = strace;
    // LeakSanitizer, where the build has it, cannot work under a tracer.
    traced.insert(traced.end(),
                  {"-c", "-e", "trace=openat", "-o", counts, "/bin/sh", "-c",
                   "ulimit -n 64 && "
                   "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 "
                   "exec \"$0\" \"$@\"",
                   OSKLET_FILES_PATH, "-j", jobs, top});
    const Result r = subprocess::run(traced);
    EXPECT_TRUE(r.out == expected)
        << "-j " << jobs << ": " << first_difference(r.out, expected);
    EXPECT_EQ(r.err, "") << "-j " << jobs;
    EXPECT_EQ(r.status, 1);
    // The summary's line: % time, seconds, usecs/call, calls, errors,
    // syscall.
    long opens = -1;
    std::istringstream summary(subprocess::read_file(counts));
    for (std::string line; std::getline(summary, line);) {
      std::istringstream fields(line);
      std::vector<std::string> words;
      for (std::string word; fields >> word;)
        words.push_back(word);
      if (words.size() >= 5 && words.back() == "openat")
        opens = std::stol(words[3]);
    }
    // A listing and two files a level, and a climb back up to it.
    EXPECT_GE(opens, 3 * kLevels) << "-j " << jobs;
    EXPECT_LT(opens, 5 * kLevels) << "-j " << jobs;
  }
}

// 2,925 files in 60 folders and 15 below them, most of them a few
// kilobytes of clean text, the others faulty; and the output osklet-files
// should give for it, from osklet run on each distinct text.
struct BusyTree {
  BusyTree() {
    const Texts texts(9);
    std::string long_clean;
    for (int i = 0; i < 400; ++i)
      long_clean += texts.clean[2];
    std::map<std::string, std::string> text_of;
    for (int folder = 0; folder < 60; ++folder) {
      std::string name = std::to_string(folder);
      name.insert(0, 1, 'f');
      tree.folder(name);
      if (folder % 4 == 0)
        tree.folder(name + "/sub");
      for (int file = 0; file < (folder % 4 == 0 ? 60 : 45); ++file) {
        std::string path = name;
        path += file >= 45 ? "/sub/c" : "/c";
        path += std::to_string(file);
        path += ".e";
        const std::string& text =
            file % 4 == 0 ? texts.faulty[(folder + file) % 24] : long_clean;
        tree.file(path, text);
        text_of[tree.at(path)] = text;
      }
    }
    std::vector<std::pair<std::string, std::string>> files;
    walk_order::files_of(tree.root(), tree.root(), files);
    EXPECT_EQ(files.size(), 2925u);
    tool_runs::OskletOutputs outputs;
    for (const auto& [path, shown] : files)
      expected += outputs.of(text_of.at(path), shown);
  }
  temp_tree::Tree tree;
  std::string expected;
};

// Walked by 40, 48 and 200 workers at a limit of 64 descriptors: the walk
// keeps to what is left of it, so that no file fails with "Too many open
// files". Most files are read while many others are open.
TEST(OskletFilesShapes, ALowLimitOfDescriptorsCostsSpeedNeverAFile) {
  const BusyTree busy;
  const temp_tree::Tree& tree = busy.tree;
  const std::string& expected = busy.expected;
  for (const char* jobs : {"40", "48", "200"}) {
    const Result r = subprocess::run(
        {"/bin/sh", "-c", "ulimit -n 64 && exec \"$0\" \"$@\"",
         OSKLET_FILES_PATH, "-j", jobs, tree.root()});
    EXPECT_TRUE(r.out == expected)
        << "-j " << jobs << ": " << first_difference(r.out, expected);
    EXPECT_TRUE(r.err.empty())
        << "-j " << jobs << ": " << r.err.substr(0, 300);
    EXPECT_EQ(r.status, 1);
  }
}

// Walked by 256 and 1,024 workers under limits of the address space from
// 1 GB down to 30 MB: fewer workers start, and hold less, and every file
// is checked as one worker checks it there (it needs some 4 MB). Threads
// of the default size, each with a heap of the C library's, would take
// the whole space, and a failed allocation end the run ("terminate
// called") or fail folders whose files then go unchecked.
TEST(OskletFilesShapes, ALimitOfTheAddressSpaceCostsWorkersNeverAFile) {
#if defined(TOOLS_UNDER_ASAN) || defined(TOOLS_UNDER_TSAN)
  GTEST_SKIP() << "a sanitizer's shadow memory takes more address space "
                  "than any limit leaves";
#endif
  const BusyTree busy;
  struct Run {
    const char* kib;
    const char* jobs;
  };
  for (const Run run : {Run{"1000000", "256"}, Run{"4000000", "1024"},
                        Run{"200000", "1024"}, Run{"30000", "256"},
                        Run{"30000", "1"}}) {
    const Result r = subprocess::run(
        {"/bin/sh", "-c", "ulimit -v \"$1\" && shift && exec \"$@\"", "sh",
         run.kib, OSKLET_FILES_PATH, "-j", run.jobs, busy.tree.root()});
    EXPECT_TRUE(r.out == busy.expected)
        << run.kib << " KiB, -j " << run.jobs << ": "
        << first_difference(r.out, busy.expected);
    EXPECT_TRUE(r.err.empty())
        << run.kib << " KiB, -j " << run.jobs << ": " << r.err.substr(0, 300);
    EXPECT_EQ(r.status, 1) << run.kib << " KiB, -j " << run.jobs;
  }
}

}  // namespace
