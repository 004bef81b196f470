#include "osklet-files/walk.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/temp_tree.h"

namespace {

using osklet_files::Item;
using osklet_files::Walk;

// A fresh folder for one test's tree.
class WalkTest : public ::testing::Test {
 protected:
  std::string at(const std::string& name) const { return tree_.at(name); }
  void file(const std::string& name) const { tree_.file(name); }
  void folder(const std::string& name) const { tree_.folder(name); }
  void link(const std::string& target, const std::string& name) const {
    tree_.link(target, name);
  }

  temp_tree::Tree tree_;
  const std::string root_ = tree_.root();
};

// Each item as "f NAME" (a file, "w" when walked), "- NAME" (standard
// input) or "x NAME: error" (failed).
std::vector<std::string> items_of(Walk& walk) {
  std::vector<std::string> items;
  Item item;
  while (walk.next(item)) {
    switch (item.kind) {
      case Item::Kind::file:
        items.push_back((item.walked ? "w " : "f ") + item.name);
        break;
      case Item::Kind::standard_input:
        items.push_back("- " + item.name);
        break;
      case Item::Kind::failed:
        items.push_back("x " + item.name + ": " +
                        (item.error != 0 ? std::to_string(item.error)
                                         : std::string(item.reason)));
        break;
    }
  }
  return items;
}

std::vector<std::string> walk_paths(std::vector<std::string_view> paths) {
  Walk walk(paths);
  return items_of(walk);
}

// A directory's entries in byte order, each subdirectory walked at the
// place of its name: "a" (a folder) before "a-b.e" before "a.e", upper case
// before lower, high bytes last.
TEST_F(WalkTest, GivesTheTreeDepthFirstInByteOrder) {
  folder("a");
  file("a/z.e");
  file("a-b.e");
  file("a.e");
  file("B.e");
  file("b.e");
  file("\xc3\xa9.e");
  folder("a/deep");
  file("a/deep/x.e");
  file("a/0.e");
  const std::string r = root_;
  EXPECT_EQ(walk_paths({r}),
            (std::vector<std::string>{
                "w " + r + "/B.e", "w " + r + "/a/0.e",
                "w " + r + "/a/deep/x.e", "w " + r + "/a/z.e",
                "w " + r + "/a-b.e", "w " + r + "/a.e", "w " + r + "/b.e",
                "w " + r + "/\xc3\xa9.e"}));
}

TEST_F(WalkTest, TakesOnlyWhatAWalkShould) {
  file("keep.e");
  file(".hidden.e");
  folder(".hidden");
  file(".hidden/in.e");
  file("notes.txt");
  file("x.e.orig");
  file("E.E");
  folder("sub.e");  // a directory, whatever its name
  file("sub.e/in.e");
  tree_.fifo("pipe.e");
  link("keep.e", "link.e");
  folder("target");
  file("target/t.e");
  link("target", "linked");
  const std::string r = root_;
  EXPECT_EQ(walk_paths({r}),
            (std::vector<std::string>{"w " + r + "/keep.e",
                                      "w " + r + "/sub.e/in.e",
                                      "w " + r + "/target/t.e"}));
}

TEST_F(WalkTest, TakesEachPathAsItIsAndShowsItsNames) {
  folder("d");
  file("d/x.e");
  file("notes.txt");
  folder("target");
  file("target/t.e");
  link("target", "linked");
  link("notes.txt", "note-link");
  const std::string r = root_;
  EXPECT_EQ(
      walk_paths({r + "/d", r + "/d/", r + "//d//", r + "/notes.txt", "-",
                  r + "/linked", r + "/note-link", r + "/d/../d/x.e"}),
      (std::vector<std::string>{
          "w " + r + "/d/x.e", "w " + r + "/d/x.e", "w " + r + "//d//x.e",
          "f " + r + "/notes.txt", "- -", "w " + r + "/linked/t.e",
          "f " + r + "/note-link", "f " + r + "/d/../d/x.e"}));
}

TEST_F(WalkTest, APathThatIsNotThereFailsInItsPlace) {
  file("a.e");
  const std::string r = root_;
  EXPECT_EQ(walk_paths({r + "/none", r + "/a.e", r + "/a.e/x"}),
            (std::vector<std::string>{
                "x " + r + "/none: " + std::to_string(ENOENT),
                "f " + r + "/a.e",
                "x " + r + "/a.e/x: " + std::to_string(ENOTDIR)}));
}

TEST_F(WalkTest, NoPathWalksTheCurrentDirectoryWithBareNames) {
  folder("s");
  file("s/y.e");
  file("x.e");
  char* here = getcwd(nullptr, 0);
  ASSERT_EQ(chdir(root_.c_str()), 0);
  const std::vector<std::string> items = walk_paths({});
  ASSERT_EQ(chdir(here), 0);
  std::free(here);
  EXPECT_EQ(items, (std::vector<std::string>{"w s/y.e", "w x.e"}));
}

TEST(Join, AddsASeparatorUnlessThereIsOne) {
  EXPECT_EQ(osklet_files::join("", "a.e"), "a.e");
  EXPECT_EQ(osklet_files::join("d", "a.e"), "d/a.e");
  EXPECT_EQ(osklet_files::join("d/", "a.e"), "d/a.e");
  EXPECT_EQ(osklet_files::join("/", "a.e"), "/a.e");
}

// The PATHs of a list: one read from standard input cannot name it again.
TEST_F(WalkTest, TakesThePathsOfAList) {
  file("a b.e");
  file("new\nline.e");
  const std::string r = root_;
  const std::string text =
      r + "/a b.e" + '\0' + r + "/new\nline.e" + '\0' + "-" + '\0' + r;
  struct Once {
    std::string text;
    bool done = false;
    static frame::ReadResult read(void* context, char* into, std::size_t) {
      Once& o = *static_cast<Once*>(context);
      if (o.done)
        return {0, 0};
      o.done = true;
      std::memcpy(into, o.text.data(), o.text.size());
      return {o.text.size(), 0};
    }
  };
  for (bool on_standard_input : {false, true}) {
    Once once{text};
    osklet_files::NameList list({Once::read, &once});
    Walk walk(list, "list", on_standard_input);
    EXPECT_EQ(
        items_of(walk),
        (std::vector<std::string>{
            "f " + r + "/a b.e", "f " + r + "/new\nline.e",
            on_standard_input
                ? "x -: " + std::string(osklet_files::kListOnStandardInput)
                : "- -",
            "w " + r + "/a b.e", "w " + r + "/new\nline.e"}));
  }
}

}  // namespace
