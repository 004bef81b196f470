// What the ignore rules leave to the user: the PATHs and listed names are
// checked unless --force-exclude, --no-ignore and --exclude, .oskletignore
// outside a work tree, and what --list-files writes. The real binary,
// with a home of the test's own.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/outside_tree.h"
#include "tests/support/subprocess.h"

namespace {

namespace fs = std::filesystem;
using subprocess::Result;

constexpr std::string_view kFaulty = "a  -- two spaces\n";

class Tree {
 public:
  explicit Tree(bool repository) {
    fs::create_directories(root() / "home");
    if (repository) {
      fs::create_directories(root() / ".git" / "objects");
      fs::create_directories(root() / ".git" / "refs");
      file(".git/HEAD", "ref: refs/heads/main\n");
    }
  }
  const fs::path& root() const { return folder_.root(); }
  void file(const std::string& name, std::string_view text = kFaulty) const {
    fs::create_directories((root() / name).parent_path());
    std::ofstream(root() / name, std::ios::binary) << text;
  }
  // osklet-files run in `folder` of the tree.
  Result run(std::vector<std::string> arguments, const std::string& folder = "",
             std::string_view input = {}) const {
    std::vector<std::string> argv = {
        "/usr/bin/env", "-C", (root() / folder).string(),
        "HOME=" + (root() / "home").string(),
        "XDG_CONFIG_HOME=" + (root() / "home").string(), OSKLET_FILES_PATH};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return subprocess::run(argv, input);
  }

 private:
  outside_tree::Folder folder_;
};

TEST(OskletFilesIgnore, WhatTheUserNamesIsCheckedUnlessForced) {
  Tree t(true);
  t.file(".gitignore", "build/\n*.gen.e\n");
  t.file("build/t/a.e");
  t.file("x.gen.e");
  t.file("src/b.e");
  t.file("src/c.gen.e");
  // A PATH inside an ignored folder is walked; a named file is checked.
  Result r = t.run({"build/t", "x.gen.e"});
  EXPECT_EQ(r.out, "build/t/a.e:1:3:double spaces\nx.gen.e:1:3:double spaces\n");
  EXPECT_EQ(r.status, 1);
  // Below the PATH the rules still hold.
  r = t.run({"--list-files", "src"});
  EXPECT_EQ(r.out, "src/b.e\n");
  struct Forced {
    std::vector<std::string> arguments;
    std::string input;
    std::string out;
  };
  const Forced cases[] = {
      {{"build/t/a.e", "x.gen.e", "src/b.e", "src/c.gen.e"}, "", "src/b.e\n"},
      {{"build/t", "build", "src"}, "", "src/b.e\n"},
      {{"--files0-from=-"},
       std::string("build/t/a.e\0x.gen.e\0src/b.e\0./src/../x.gen.e\0", 44),
       "src/b.e\n"},
  };
  for (const Forced& c : cases) {
    std::vector<std::string> arguments = {"--force-exclude", "--list-files"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    r = t.run(arguments, "", c.input);
    EXPECT_EQ(r.out, c.out) << c.arguments[0];
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
  }
  // Skipped without a word, the check too.
  r = t.run({"--force-exclude", "x.gen.e", "src/b.e"});
  EXPECT_EQ(r.out, "src/b.e:1:3:double spaces\n");
  EXPECT_EQ(r.err, "");
  r = t.run({"--force-exclude", "x.gen.e"});
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.status, 0);
  // From a folder below the top, the top's rules are found.
  r = t.run({"--force-exclude", "--list-files", "c.gen.e", "b.e"}, "src");
  EXPECT_EQ(r.out, "b.e\n");
}

TEST(OskletFilesIgnore, NoIgnoreReadsNoFileButExcludeHolds) {
  Tree t(true);
  t.file(".gitignore", "a.e\n");
  t.file(".oskletignore", "b.e\n");
  t.file(".git/info/exclude", "c.e\n");
  t.file("home/git/ignore", "d.e\n");  // XDG_CONFIG_HOME/git/ignore
  for (const char* name : {"a.e", "b.e", "c.e", "d.e", "e.e", "s/e.e"})
    t.file(name);
  EXPECT_EQ(t.run({"--list-files"}).out, "e.e\ns/e.e\n");
  EXPECT_EQ(t.run({"--list-files", "--no-ignore"}).out,
            "a.e\nb.e\nc.e\nd.e\ne.e\ns/e.e\n");
  // --exclude above every file, anchored at the top.
  EXPECT_EQ(t.run({"--list-files", "--no-ignore", "--exclude=/e.e",
                   "--exclude", "[ab].e"})
                .out,
            "c.e\nd.e\ns/e.e\n");
  // A re-include above every file takes back what the files exclude.
  EXPECT_EQ(t.run({"--list-files", "--exclude=!a.e"}).out,
            "a.e\ne.e\ns/e.e\n");
  EXPECT_EQ(t.run({"--list-files", "--exclude=/e.e"}, "s").out, "e.e\n");
}

TEST(OskletFilesIgnore, OutsideAWorkTreeOnlyOskletignoreHolds) {
  Tree t(false);
  t.file(".gitignore", "a.e\n");
  t.file(".oskletignore", "b.e\n/s/c.e\n");
  t.file("s/.oskletignore", "!b.e\n");
  t.file("home/git/ignore", "d.e\n");
  for (const char* name : {"a.e", "b.e", "d.e", "s/b.e", "s/c.e", "s/d.e"})
    t.file(name);
  EXPECT_EQ(t.run({"--list-files"}).out, "a.e\nd.e\ns/b.e\ns/d.e\n");
  // --exclude from the current folder; the rules from there down.
  EXPECT_EQ(t.run({"--list-files", "--exclude=/s/d.e"}).out,
            "a.e\nd.e\ns/b.e\n");
  EXPECT_EQ(t.run({"--list-files", "s"}).out, "s/b.e\ns/d.e\n");
  // From a subfolder the rules start there: the folder above has no say.
  EXPECT_EQ(t.run({"--list-files", "--exclude=/d.e"}, "s").out,
            "b.e\nc.e\n");
}

TEST(OskletFilesIgnore, ListFilesNamesInWalkOrderAndTellsWhatItPasses) {
  Tree t(true);
  t.file(".gitignore", "skip/\n");
  t.file("a/x.e");
  t.file("a.e");
  t.file("a/B.E");
  t.file("skip/C.E");  // ignored: not told
  t.file("lib/c.e");
  fs::create_symlink("lib", t.root() / "linked");
  fs::create_symlink("lib/c.e", t.root() / "linked.e");
  const Result r = t.run({"--list-files"});
  EXPECT_EQ(r.out, "a/x.e\na.e\nlib/c.e\n");
  // Told as the walk comes to the folder they are in.
  EXPECT_EQ(r.err,
            "osklet-files: linked: a link to a folder, which the walk does "
            "not follow\n"
            "osklet-files: a/B.E: ends in .E, and only names ending in .e "
            "are checked\n");
  EXPECT_EQ(r.status, 0);  // nothing is checked
  // It is the same walk, one worker or many.
  EXPECT_EQ(t.run({"--list-files", "-j1"}).out, r.out);
  const Result report = t.run({"--list-files", "--format=sarif"});
  EXPECT_EQ(report.status, 2);
  EXPECT_EQ(report.out, "");
}

TEST(OskletFilesIgnore, AnIgnoreFileThatIsNoRegularFileIsNotOpened) {
  Tree t(true);
  t.file("d/a.e");
  t.file("e/a.e");
  ASSERT_EQ(mkfifo((t.root() / "d" / ".gitignore").c_str(), 0644), 0);
  ASSERT_EQ(mkfifo((t.root() / "e" / ".oskletignore").c_str(), 0644), 0);
  fs::create_directories(t.root() / "f" / ".gitignore");
  t.file("f/a.e");
  // A FIFO opened would wait for a writer that never comes.
  const Result r = t.run({"--list-files"});
  EXPECT_EQ(r.out, "d/a.e\ne/a.e\nf/a.e\n");
  EXPECT_EQ(r.status, 0);
}

}  // namespace
