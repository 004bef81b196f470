// osklet-files --fix, --diff and --fix - end to end: the real binary over
// real trees. What a fixed file must hold is written out by hand for a few
// files; over random trees the real osklet tells the faults left, and git
// apply and GNU patch apply the diffs.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <chrono>
#include <random>
#include <thread>
#include <string>
#include <vector>

#include "tests/osklet-files/tool_runs.h"
#include "tests/support/subprocess.h"
#include "tests/support/temp_tree.h"

namespace {

namespace fs = std::filesystem;
using subprocess::Child;
using subprocess::read_file;
using subprocess::Result;
using temp_tree::Tree;
using tool_runs::osklet_on;
using tool_runs::run_files;

struct Stat {
  ino_t inode;
  timespec modified;
  mode_t mode;
  nlink_t links;
};

Stat stat_of(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
  return {st.st_ino, st.st_mtim, st.st_mode, st.st_nlink};
}

// Every file under `root` and what it holds, links as "-> TARGET".
std::map<std::string, std::string> contents(const std::string& root) {
  std::map<std::string, std::string> found;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    const std::string name = e.path().lexically_relative(root).string();
    if (e.is_symlink())
      found[name] = "-> " + fs::read_symlink(e.path()).string();
    else if (e.is_regular_file())
      found[name] = read_file(e.path().string());
  }
  return found;
}

// Runs a program in `folder`, git with a home of its own, no system
// configuration, and outside the repository the build may be in.
Result run_in(const std::string& folder, std::vector<std::string> argv,
              std::string_view input = {}) {
  argv.insert(argv.begin(),
              {"/usr/bin/env", "-C", folder, "HOME=" + folder,
               "XDG_CONFIG_HOME=" + folder, "GIT_CONFIG_NOSYSTEM=1",
               "GIT_CEILING_DIRECTORIES=" +
                   fs::path(folder).parent_path().string()});
  Child child({argv, "/usr/bin/env"});
  return child.communicate(input);
}

// Random text of the bytes the rules, the literals and the reader care
// about.
std::string random_text(std::mt19937& random) {
  static const char* const pieces[] = {
      " ",   "  ",   "\t",  "\t\t", "    ", "-",    "--",  "\"",
      "'",   "%",    "[",   "]",    "x",    "ab",   "\n",  "\n",
      "\n",  "\r\n", "\r",  "\xC3\xA9", "\xFF", "\"[\n", "]\"",
      "%\n%", "'%''", "\0",  " -- x"};
  std::string text;
  if (random() % 10 == 0)
    text = "\xEF\xBB\xBF";
  const int count = static_cast<int>(random() % 200);
  for (int i = 0; i < count; ++i) {
    if (random() % 400 == 0)
      text += '\x1A';
    text += pieces[random() % std::size(pieces)];
  }
  return text;
}

// A random tree of class files, some of odd names, in folders, under the
// folder `top` of `tree`.
void make_random_tree(const Tree& tree, const std::string& top,
                      std::mt19937& random, int files) {
  static const char* const names[] = {
      "a.e", "b.e", "sp ace.e", "\xC3\xA9t\xC3\xA9.e", "quo\"te.e",
      "back\\slash.e", "tab\there.e", "c.e", "-dash.e", "#hash.e"};
  static const char* const folders[] = {"", "sub/", "sub/deep/", "other/"};
  tree.folder(top);
  for (const char* folder : {"sub", "sub/deep", "other"})
    tree.folder(top + "/" + folder);
  for (int i = 0; i < files; ++i) {
    const std::string name = top + "/" + folders[random() % 4] +
                             std::to_string(random() % 4) +
                             names[random() % std::size(names)];
    const std::string text = random_text(random);
    tree.file(name, text);
  }
}

void copy_tree(const std::string& from, const std::string& to) {
  fs::copy(from, to, fs::copy_options::recursive);
}

const std::string kTab = "tab(s) not at the beginning of line";
const std::string kDouble = "double spaces";

// A few files fixed in place, each to what it must hold; the faults left
// told where they stand; the clean file not touched at all.
TEST(OskletFilesFix, FixesFilesInPlace) {
  struct File {
    std::string name;
    std::string text;
    std::string fixed;
  };
  const std::vector<File> files = {
      {"a.e",
       "class A\n    f  is\n\tdo  -- x\n\t\ts := \"a  b\"\n\tend\n",
       "class A\n\tf is\n\tdo -- x\n\t\ts := \"a  b\"\n\tend\n"},
      {"clean.e", "class B\n\tx -- y\n", "class B\n\tx -- y\n"},
      {"crlf.e", "x  y\r\n\tz\t\r\n", "x y\r\n\tz\r\n"},
      {"sub/b.e", "\xEF\xBB\xBF\tx\n  y\n\x1A  z\n",
       "\xEF\xBB\xBF\tx\n\ty\n\x1A  z\n"},
      {"sub/comment.e", "x\t--\tnote\there\n", "x --  note    here\n"},
  };
  for (const char* jobs : {"1", "4"}) {
    Tree tree;
    tree.folder("sub");
    for (const File& f : files)
      tree.file(f.name, f.text);
    chmod(tree.at("a.e").c_str(), 0640);
    const Stat clean = stat_of(tree.at("clean.e"));
    const Result r = run_files({"-j", jobs, "--fix", tree.root()});
    EXPECT_EQ(r.out, tree.at("a.e") + ":4:11:" + kDouble + "\n" +
                         tree.at("sub/b.e") + ":1:4:" + kTab + "\n");
    EXPECT_EQ(r.err, "fixed 11 faults in 4 files; 2 left\n");
    EXPECT_EQ(r.status, 1);
    for (const File& f : files)
      EXPECT_EQ(read_file(tree.at(f.name)), f.fixed) << f.name;
    // Nothing else is left in the folders.
    EXPECT_EQ(contents(tree.root()).size(), files.size());
    EXPECT_EQ(stat_of(tree.at("a.e")).mode & 07777, 0640u);
    const Stat after = stat_of(tree.at("clean.e"));
    EXPECT_EQ(after.inode, clean.inode);
    EXPECT_EQ(after.modified.tv_sec, clean.modified.tv_sec);
    EXPECT_EQ(after.modified.tv_nsec, clean.modified.tv_nsec);

    // Fixed again: nothing to do, the faults left told again.
    const Result again = run_files({"-j", jobs, "--fix", tree.root()});
    EXPECT_EQ(again.out, r.out);
    EXPECT_EQ(again.err, "fixed 0 faults in 0 files; 2 left\n");
    EXPECT_EQ(again.status, 1);
  }
}

TEST(OskletFilesFix, TheStatusTellsWhetherFaultsAreLeft) {
  Tree tree;
  tree.file("a.e", "x  y\n");
  Result r = run_files({"--fix", tree.at("a.e")});
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "fixed 1 fault in 1 file; 0 left\n");
  EXPECT_EQ(r.status, 0);
  r = run_files({"--fix", "--quiet", tree.at("a.e")});
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  tree.file("b.e", "\"a  b\"\n");
  r = run_files({"--fix", "-q", tree.at("b.e")});
  EXPECT_EQ(r.out + r.err, "");
  EXPECT_EQ(r.status, 1);
  r = run_files({"--fix", tree.at("b.e"), tree.at("none.e")});
  EXPECT_EQ(r.out, tree.at("b.e") + ":1:4:" + kDouble + "\n");
  EXPECT_EQ(r.err, "osklet-files: " + tree.at("none.e") +
                       ": No such file or directory\n"
                       "fixed 0 faults in 0 files; 1 left; 1 could not be "
                       "fixed\n");
  EXPECT_EQ(r.status, 2);
}

// The tab width: 4 unless told, 1 to 16.
TEST(OskletFilesFix, TakesTheTabWidth) {
  const std::string text = "x\t--\tnote\n      y\n";
  // The tab in the comment goes to the next stop after column 6.
  const std::pair<const char*, std::string> widths[] = {
      {"4", "x --" + std::string(2, ' ') + "note\n\t\ty\n"},
      {"8", "x --" + std::string(6, ' ') + "note\n\ty\n"},
      {"1", "x --" + std::string(1, ' ') + "note\n" + std::string(6, '\t') +
                "y\n"},
      {"16", "x --" + std::string(14, ' ') + "note\n\ty\n"},
  };
  for (const auto& [width, fixed] : widths) {
    Tree tree;
    tree.file("a.e", text);
    const Result r =
        run_files({"--fix", "--tab-width=" + std::string(width), tree.root()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(tree.at("a.e")), fixed) << width;
    EXPECT_EQ(run_files({"--fix", "-", "--tab-width", width}, text).out,
              fixed);
  }
}

TEST(OskletFilesFix, RefusesAWrongCommandLine) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--fix", "--diff"}, "--fix and --diff cannot be given together"},
      {{"--diff", "x", "--fix"}, "--fix and --diff cannot be given together"},
      {{"--fix", "a.e", "-"}, "with --fix, \"-\" must be the only PATH"},
      {{"--tab-width=0"}, "--tab-width takes a number from 1 to 16, not '0'"},
      {{"--tab-width=17", "--fix"},
       "--tab-width takes a number from 1 to 16, not '17'"},
      {{"--tab-width", "x"}, "--tab-width takes a number from 1 to 16, not 'x'"},
      {{"--tab-width"}, "--tab-width needs a number"},
  };
  for (const auto& [arguments, error] : cases) {
    const Result r = run_files(arguments);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "osklet-files: " + error +
                         "\nSee osklet-files --help.\n");
    EXPECT_EQ(r.status, 2);
  }
}

// The file a link points at is fixed, the link left; a file reached by
// several names is fixed once and told once, under the first of them in the
// order, at any number of jobs.
TEST(OskletFilesFix, FixesEachFileOnceByWhicheverName) {
  for (const char* jobs : {"1", "2", "8"}) {
    Tree tree;
    tree.folder("d");
    tree.file("d/t.e", "  x\n\"a  b\"\n");
    tree.link("t.e", "d/link.e");
    tree.file("d/h.e", "y  z\n\"c  d\"\n");
    ASSERT_EQ(link(tree.at("d/h.e").c_str(), tree.at("d/h2.e").c_str()), 0);
    const Stat hard = stat_of(tree.at("d/h.e"));
    const Result r = run_files({"-j", jobs, "--fix", tree.at("d/link.e"),
                                tree.at("d/t.e"), tree.at("d"),
                                tree.at("d/h2.e")});
    EXPECT_EQ(r.out, tree.at("d/link.e") + ":2:4:" + kDouble + "\n" +
                         tree.at("d") + "/h.e:2:4:" + kDouble + "\n");
    EXPECT_EQ(r.err, "fixed 2 faults in 2 files; 2 left\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(read_file(tree.at("d/t.e")), "\tx\n\"a  b\"\n");
    EXPECT_EQ(fs::read_symlink(tree.at("d/link.e")), "t.e");
    // Hard links keep sharing the file, which was rewritten where it is.
    EXPECT_EQ(read_file(tree.at("d/h2.e")), "y z\n\"c  d\"\n");
    EXPECT_EQ(stat_of(tree.at("d/h.e")).inode, hard.inode);
    EXPECT_EQ(stat_of(tree.at("d/h2.e")).inode, hard.inode);
    EXPECT_EQ(contents(tree.root()).size(), 4u);
  }
}

// A file that cannot be written keeps its text and is told, and the run
// goes on. Root may write anywhere, so as root the fix runs as nobody.
TEST(OskletFilesFix, TellsAFileThatCannotBeWritten) {
  Tree tree;
  chmod(tree.root().c_str(), 0755);
  tree.folder("locked");
  tree.folder("open");
  tree.file("locked/a.e", "x  y\n");
  tree.file("open/b.e", "x  y\n");
  tree.file("open/read-only.e", "x  y\n");
  for (const char* name : {"locked/a.e", "open/b.e", "open/read-only.e"})
    chmod(tree.at(name).c_str(), 0666);
  chmod(tree.at("open/read-only.e").c_str(), 0444);
  chmod(tree.at("open").c_str(), 0777);
  chmod(tree.at("locked").c_str(), 0555);
  std::vector<std::string> argv = {"osklet-files", "-j", "2", "--fix",
                                   tree.at("locked"), tree.at("open")};
  std::string program = OSKLET_FILES_PATH;
  if (geteuid() == 0) {
    if (access("/usr/bin/setpriv", X_OK) != 0)
      GTEST_SKIP() << "running as root without setpriv";
    argv[0] = OSKLET_FILES_PATH;
    argv.insert(argv.begin(), {"/usr/bin/setpriv", "--reuid=65534",
                               "--regid=65534", "--clear-groups"});
    program = argv[0];
  }
  Child child({argv, program});
  const Result r = child.communicate();
  chmod(tree.at("locked").c_str(), 0755);
  if (r.status == 2 && r.err.find(": not fixed:") == std::string::npos)
    GTEST_SKIP() << "nobody cannot reach the test folder: " << r.err;
  EXPECT_EQ(r.out, tree.at("locked/a.e") + ":1:3:" + kDouble + "\n" +
                       tree.at("open/read-only.e") + ":1:3:" + kDouble + "\n");
  EXPECT_EQ(r.err,
            "osklet-files: " + tree.at("locked/a.e") +
                ": not fixed: Permission denied\n"
                "osklet-files: " +
                tree.at("open/read-only.e") +
                ": not fixed: Permission denied\n"
                "fixed 1 fault in 1 file; 2 left; 2 could not be fixed\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(read_file(tree.at("locked/a.e")), "x  y\n");
  EXPECT_EQ(read_file(tree.at("open/read-only.e")), "x  y\n");
  EXPECT_EQ(read_file(tree.at("open/b.e")), "x y\n");
  EXPECT_EQ(contents(tree.root()).size(), 3u);
}

// A FIFO is checked as it comes and told as not fixed.
TEST(OskletFilesFix, ChecksAFifoAndTellsItIsNotFixed) {
  Tree tree;
  tree.fifo("pipe.e");
  Child child({{"osklet-files", "--fix", tree.at("pipe.e")},
               OSKLET_FILES_PATH});
  {
    const int fd = open(tree.at("pipe.e").c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "x  y\n", 5), 5);
    close(fd);
  }
  const Result r = child.communicate();
  EXPECT_EQ(r.out, tree.at("pipe.e") + ":1:3:" + kDouble + "\n");
  EXPECT_EQ(r.err, "osklet-files: " + tree.at("pipe.e") +
                       ": not a regular file: not fixed\n"
                       "fixed 0 faults in 0 files; 1 left\n");
  EXPECT_EQ(r.status, 1);
}

// The filter: standard input fixed to standard output, every byte read,
// nothing on standard error but an error, status 0 once written.
TEST(OskletFilesFix, FixesStandardInputToStandardOutput) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"x\n", "x\n"},
      {"    x  y\r\n\"a  b\"\t\n", "\tx y\r\n\"a  b\"\n"},
      {"x  \x1A  y\t\n", "x\x1A  y\t\n"},
      {std::string("a\0  b", 5), std::string("a\0 b", 4)},
      {"\xEF\xBB\xBF  x", "\xEF\xBB\xBF  x"},
      {"\xFF  \xFE\n", "\xFF \xFE\n"},
  };
  for (const auto& [input, fixed] : cases) {
    const Result r = run_files({"--fix", "-"}, input);
    EXPECT_EQ(r.out, fixed);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
  }
  // A UTF-16 text goes back as it came, with the error.
  const std::string utf16("\xFF\xFEx\0 \0 \0", 8);
  Result r = run_files({"--fix", "-"}, utf16);
  EXPECT_EQ(r.out, utf16);
  EXPECT_EQ(r.err,
            "osklet-files: standard input: UTF-16 text, which is not checked "
            "(save it as UTF-8)\n");
  EXPECT_EQ(r.status, 2);
  Child closed({{"osklet-files", "--fix", "-"}, OSKLET_FILES_PATH,
                subprocess::kClosed});
  r = closed.finish();
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "osklet-files: cannot read standard input: Bad file descriptor\n");
  EXPECT_EQ(r.status, 2);
}

// The lines that switches in the source turn off are left as they are,
// and their faults count for nothing; --no-switches fixes them too.
TEST(OskletFilesFix, LeavesTheLinesSwitchedOff) {
  const std::string text =
      "a  b\n"
      "x  y -- osklet: ignore-line\n"
      "-- osklet: off\n"
      "usage  :=  \"\"\n"
      "\t\tz\t\n"
      "-- osklet: on\n"
      "c  d\n";
  const std::string fixed =
      "a b\n"
      "x  y -- osklet: ignore-line\n"
      "-- osklet: off\n"
      "usage  :=  \"\"\n"
      "\t\tz\t\n"
      "-- osklet: on\n"
      "c d\n";
  const std::string all_fixed =
      "a b\n"
      "x y -- osklet: ignore-line\n"
      "-- osklet: off\n"
      "usage := \"\"\n"
      "\t\tz\n"
      "-- osklet: on\n"
      "c d\n";
  Tree tree;
  tree.file("a.e", text);
  const Result diff = run_files({"--diff", tree.at("a.e")});
  EXPECT_EQ(diff.out.find("\n-usage"), std::string::npos) << diff.out;
  EXPECT_EQ(diff.out.find("\n-x"), std::string::npos) << diff.out;
  EXPECT_EQ(diff.status, 1);
  Result r = run_files({"--fix", tree.at("a.e")});
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "fixed 2 faults in 1 file; 0 left\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(read_file(tree.at("a.e")), fixed);
  EXPECT_EQ(run_files({"--fix", "-"}, text).out, fixed);
  EXPECT_EQ(run_files({"--fix", "-", "--no-switches"}, text).out, all_fixed);
  r = run_files({"--fix", "--no-switches", tree.at("a.e")});
  EXPECT_EQ(r.err, "fixed 4 faults in 1 file; 0 left\n");
  EXPECT_EQ(read_file(tree.at("a.e")), all_fixed);
}

// The diff, applied by git apply and by GNU patch -p1 in the folder the
// diff ran in, gives what --fix gives; at any number of jobs, the same.
TEST(OskletFilesFix, TheDiffAppliedIsTheFix) {
  if (std::string_view(PATCH_PATH).empty())
    GTEST_SKIP() << "patch not found: install patch";
  std::mt19937 random(2507);
  for (int round = 0; round < 6; ++round) {
    Tree tree;
    make_random_tree(tree, "fixed", random, 40);
    // A last line without a line end, of nothing but blanks, and a file of
    // nothing else.
    tree.file("fixed/blank-end.e", "x  y\n\t  ");
    tree.file("fixed/blank.e", "\t  ");
    for (const char* copy : {"git", "patch", "jobs", "diffed"})
      copy_tree(tree.at("fixed"), tree.at(copy));
    const auto before = contents(tree.at("diffed"));

    const Result diff =
        run_in(tree.at("diffed"), {OSKLET_FILES_PATH, "--diff", "-j", "3"});
    ASSERT_EQ(diff.err, "");
    ASSERT_EQ(diff.status, diff.out.empty() ? 0 : 1);
    // It changes nothing.
    ASSERT_EQ(contents(tree.at("diffed")), before);
    tree.file("fix.diff", diff.out);
    const Result git =
        run_in(tree.at("git"), {"git", "apply", tree.at("fix.diff")});
    ASSERT_EQ(git.status, 0) << git.err;
    const Result patch = run_in(tree.at("patch"), {PATCH_PATH, "-p1", "-s",
                                                   "-i", tree.at("fix.diff")});
    ASSERT_EQ(patch.status, 0) << patch.out << patch.err;

    const Result one =
        run_in(tree.at("fixed"), {OSKLET_FILES_PATH, "--fix", "-j", "1"});
    const Result many =
        run_in(tree.at("jobs"), {OSKLET_FILES_PATH, "--fix", "-j", "8"});
    EXPECT_EQ(many.out, one.out);
    EXPECT_EQ(many.err, one.err);
    EXPECT_EQ(many.status, one.status);
    const auto fixed = contents(tree.at("fixed"));
    EXPECT_EQ(contents(tree.at("git")), fixed) << "round " << round;
    EXPECT_EQ(contents(tree.at("patch")), fixed) << "round " << round;
    EXPECT_EQ(contents(tree.at("jobs")), fixed) << "round " << round;
    // A diff of the fixed tree is empty.
    const Result again = run_in(tree.at("fixed"), {OSKLET_FILES_PATH, "--diff"});
    EXPECT_EQ(again.out, "");
    EXPECT_EQ(again.status, 0);
  }
}

// Killed at any moment, each file holds its old text or its fixed one,
// whole, and no file that a check would take for a class is left behind.
// The moment is random, from the start to past the time a whole run takes:
// whenever it comes, the same must hold.
TEST(OskletFilesFix, KilledAtAnyMomentLeavesOldOrNewTexts) {
  std::mt19937 random(2508);
  Tree tree;
  tree.folder("original");
  for (int i = 0; i < 80; ++i) {
    std::string text;
    // Files of up to 100 KB, that take a while to write.
    const int lines = static_cast<int>(random() % 6000);
    for (int k = 0; k < lines; ++k)
      text += "    x  := y\t-- z\n";
    tree.file("original/" + std::to_string(i) + ".e", text);
  }
  copy_tree(tree.at("original"), tree.at("fixed"));
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(run_files({"--fix", "-q", "-j", "4", tree.at("fixed")}).status, 0);
  const auto whole = std::chrono::duration_cast<std::chrono::microseconds>(
                         std::chrono::steady_clock::now() - start)
                         .count();
  const auto old_texts = contents(tree.at("original"));
  const auto new_texts = contents(tree.at("fixed"));
  for (int round = 0; round < 8; ++round) {
    const std::string folder = tree.at("run" + std::to_string(round));
    copy_tree(tree.at("original"), folder);
    Child child({{"osklet-files", "--fix", "-j", "4", folder},
                 OSKLET_FILES_PATH});
    std::this_thread::sleep_for(std::chrono::microseconds(
        random() % static_cast<unsigned>(whole + whole / 4 + 1)));
    kill(child.pid(), SIGKILL);
    child.finish();
    for (const auto& [name, text] : contents(folder)) {
      if (name.size() > 2 && name.substr(name.size() - 2) == ".e") {
        ASSERT_TRUE(old_texts.count(name)) << name << " left behind";
        ASSERT_TRUE(text == new_texts.at(name) || text == old_texts.at(name))
            << name << " half written, round " << round;
      } else {
        ASSERT_EQ(name.substr(0, 12), ".osklet-fix-") << name;
      }
    }
    for (const auto& [name, text] : old_texts)
      ASSERT_TRUE(fs::exists(folder + "/" + name)) << name << " gone";
    fs::remove_all(folder);
  }
}

}  // namespace
