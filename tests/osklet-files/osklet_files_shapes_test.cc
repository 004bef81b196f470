// osklet-files end to end on trees of the shapes that strain a walk: one
// folder of 20,000 files, a chain of folders 5,000 deep whose deepest
// paths are far longer than the system takes in one call, and a wide
// folder at the bottom of the chain. Each file's lines are osklet's own,
// osklet run once for each distinct text.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/osklet-files/tool_runs.h"
#include "tests/support/subprocess.h"
#include "tests/support/temp_tree.h"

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

  // The chain goes first, level by level from the bottom up: a removal by
  // paths would take the square of its depth.
  ~ShapedTree() {
    const std::string deep = tree_.root() + "/deep";
    const int top = open(deep.c_str(), O_RDONLY | O_DIRECTORY);
    if (top < 0)
      return;
    std::vector<int> levels = {top};
    for (;;) {
      const int next = openat(levels.back(), "d", O_RDONLY | O_DIRECTORY);
      if (next < 0)
        break;
      levels.push_back(next);
    }
    for (auto at = levels.rbegin(); at != levels.rend(); ++at) {
      const int e = openat(*at, "e", O_RDONLY | O_DIRECTORY);
      if (e >= 0) {
        for (int i = 0; i < kWideAtTheBottom; ++i)
          unlinkat(e, numbered(i).c_str(), 0);
        close(e);
        unlinkat(*at, "e", AT_REMOVEDIR);
      }
      unlinkat(*at, "a.e", 0);
      unlinkat(*at, "z.e", 0);
      unlinkat(*at, "d", AT_REMOVEDIR);
      close(*at);
    }
  }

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

}  // namespace
