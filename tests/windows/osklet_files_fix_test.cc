// osklet-files.exe --fix, --diff and --fix - under Wine: CR LF kept,
// standard input and output in binary, the diff applied by git, and a file
// another program holds open told and left whole.

#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "tests/support/temp_tree.h"
#include "tests/windows/wine_support.h"

namespace {

using subprocess::Child;
using subprocess::read_file;
using subprocess::Result;
using wine_support::crlf;
using wine_support::run_files;
using wine_support::wine;
using wine_support::windows_path;

// The same, with `folder` its current folder.
Result run_files_in(const std::string& folder,
                    std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(),
                   {"env", "-C", folder, WINE_PATH, OSKLET_FILES_EXE});
  Child child({arguments, "/usr/bin/env"});
  return child.communicate();
}

const std::string kFaulty = "class\tA\r\n  x -- y  z\r\n\"a  b\"\r\n";
const std::string kFixed = "class A\r\n\tx -- y  z\r\n\"a  b\"\r\n";

TEST(WindowsOskletFilesFix, FixesInPlaceKeepingCrLf) {
  temp_tree::Tree tree;
  tree.folder("a");
  tree.file("a/x.e", kFaulty);
  const std::string root = windows_path(tree.root());
  Result r = run_files({"--fix", root});
  EXPECT_EQ(r.out, crlf(root + "\\a\\x.e:3:4:double spaces\n"));
  EXPECT_EQ(r.err, crlf("fixed 2 faults in 1 file; 1 left\n"));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(read_file(tree.at("a/x.e")), kFixed);
  r = run_files({"--fix", root});
  EXPECT_EQ(r.err, crlf("fixed 0 faults in 0 files; 1 left\n"));
  EXPECT_EQ(read_file(tree.at("a/x.e")), kFixed);
}

// Binary both ways: no LF becomes CR LF, no CR LF becomes LF, and the
// bytes after a Ctrl-Z pass through.
TEST(WindowsOskletFilesFix, FixesStandardInputInBinary) {
  const std::string input = "  x\r\n\ty\t\n\x1A  z\n";
  const Result r = run_files({"--fix", "-"}, input);
  EXPECT_EQ(r.out, "\tx\r\n\ty\n\x1A  z\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

// Standard output in binary leaves standard error in text: its lines end
// in CR LF as everywhere else on Windows.
TEST(WindowsOskletFilesFix, StandardErrorKeepsCrLfWhenOutputIsBinary) {
  const std::string utf16("\xFF\xFEx\0", 4);
  const Result fixed = run_files({"--fix", "-"}, utf16);
  EXPECT_EQ(fixed.out, utf16);
  EXPECT_EQ(fixed.err,
            crlf("osklet-files: standard input: UTF-16 text, which is not "
                 "checked (save it as UTF-8)\n"));
  EXPECT_EQ(fixed.status, 2);
  temp_tree::Tree tree;
  const Result diffed = run_files({"--diff", windows_path(tree.at("none.e"))});
  EXPECT_EQ(diffed.out, "");
  EXPECT_EQ(diffed.err, crlf("osklet-files: " +
                             windows_path(tree.at("none.e")) +
                             ": File not found\n"));
  EXPECT_EQ(diffed.status, 2);
}

// The diff names the files with '/' between folders and keeps their CRs;
// git applies it from the folder it ran in.
TEST(WindowsOskletFilesFix, WritesADiffThatGitApplies) {
  temp_tree::Tree tree;
  tree.folder("diffed");
  tree.folder("diffed/sub");
  tree.file("diffed/sub/x.e", kFaulty);
  tree.file("diffed/y.e", "a  b\nc\td");
  const Result r = run_files_in(tree.at("diffed"), {"--diff"});
  EXPECT_EQ(r.out,
            "diff --git a/sub/x.e b/sub/x.e\n"
            "--- a/sub/x.e\n"
            "+++ b/sub/x.e\n"
            "@@ -1,3 +1,3 @@\n"
            "-class\tA\r\n"
            "-  x -- y  z\r\n"
            "+class A\r\n"
            "+\tx -- y  z\r\n"
            " \"a  b\"\r\n"
            "diff --git a/y.e b/y.e\n"
            "--- a/y.e\n"
            "+++ b/y.e\n"
            "@@ -1,2 +1,2 @@\n"
            "-a  b\n"
            "-c\td\n"
            "\\ No newline at end of file\n"
            "+a b\n"
            "+c d\n"
            "\\ No newline at end of file\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 1);
  tree.file("fix.diff", r.out);
  // git outside the repository the build may be in, with a home of its own.
  Child git({{"env", "GIT_CEILING_DIRECTORIES=" + tree.root(),
              "GIT_CONFIG_NOSYSTEM=1", "HOME=" + tree.root(), "git", "-C",
              tree.at("diffed"), "apply", tree.at("fix.diff")},
             "/usr/bin/env"});
  const Result applied = git.communicate();
  EXPECT_EQ(applied.status, 0) << applied.err;
  EXPECT_EQ(read_file(tree.at("diffed/sub/x.e")), kFixed);
  EXPECT_EQ(read_file(tree.at("diffed/y.e")), "a b\nc d");
}

// A file another program holds open, sharing no deletion, as an editor
// may: told as not fixed and left whole; the other files are fixed.
TEST(WindowsOskletFilesFix, AFileHeldOpenIsToldAndLeftWhole) {
  temp_tree::Tree tree;
  tree.file("held.e", kFaulty);
  tree.file("free.e", kFaulty);
  Child holder(wine({HOLD_OPEN_EXE, windows_path(tree.at("held.e"))}));
  std::string said;
  char c;
  while (said.find('\n') == std::string::npos &&
         read(holder.out(), &c, 1) == 1)
    said += c;
  ASSERT_EQ(said, "held\n");
  const std::string root = windows_path(tree.root());
  const Result r = run_files({"--fix", root});
  holder.close_in();
  EXPECT_EQ(holder.finish().status, 0);
  EXPECT_EQ(read_file(tree.at("held.e")), kFaulty);
  EXPECT_EQ(read_file(tree.at("free.e")), kFixed);
  EXPECT_NE(r.err.find("osklet-files: " + root + "\\held.e: not fixed: "),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.status, 2);
}

}  // namespace
