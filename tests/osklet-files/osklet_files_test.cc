// osklet-files end to end: the real binary over real trees, lists, pipes
// and FIFOs, checked against the real osklet run on each file the walk
// should pick, in the walk's order.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/reference_check.h"
#include "tests/support/subprocess.h"
#include "tests/support/temp_tree.h"
#include "tests/support/walk_order.h"
#include "tests/osklet-files/tool_runs.h"
#include "tests/support/terminal.h"

namespace {

namespace fs = std::filesystem;
using subprocess::Child;
using subprocess::Options;
using subprocess::Result;
using temp_tree::Tree;
using tool_runs::finish_within;
using tool_runs::osklet_on;
using tool_runs::run_files;
using tool_runs::run_files_in;

// Random text of the bytes the rules and the reader care about.
std::string random_text(std::mt19937& random) {
  static const char bytes[] = {'\t', ' ', '-', '\r', '\n', 'a',
                               'Z', '\xe9', '\0', ' ', '\t', '\n', ' '};
  std::string text;
  const bool big = random() % 8 == 0;
  const std::size_t size = big ? random() % 30000 : random() % 600;
  // Now and then a file of nearly all faults, whose output passes a
  // worker's cap on what it may hold before its turn.
  const bool dense = random() % 8 == 0;
  for (std::size_t i = 0; i < size; ++i) {
    // A Ctrl-Z ends the input: rare, so that most files go on past it.
    const bool ctrl_z = !dense && random() % 3000 == 0;
    const char pick = bytes[random() % sizeof bytes];
    text += dense ? (i % 97 == 0 ? '\n' : ' ') : ctrl_z ? '\x1a' : pick;
  }
  if (dense)
    text += std::string(60000, ' ');
  return text;
}

// A random tree: folders in folders, names that sort in tricky ways,
// hidden entries, files of other names, links to files and folders.
void make_random_tree(const Tree& tree, std::mt19937& random) {
  static const char* const names[] = {
      "a", "a.e", "a-b.e", "B.e", "b.e", "a_b.e", "ab.e", "Z.e", ".e",
      ".hid.e", ".hid", "x.txt", "x.E", "e", "\xc3\xa9t\xc3\xa9.e",
      "sp ace.e", "1.e", "10.e", "2.e", "sub", "sub.e", "-dash.e"};
  std::vector<std::string> folders = {""};
  for (int step = 0; step < 400; ++step) {
    // One draw a statement, so that every compiler makes the same tree.
    const std::string& parent = folders[random() % folders.size()];
    std::string name = names[random() % std::size(names)];
    if (random() % 3 == 0)
      name += std::to_string(random() % 5);
    const std::string path = parent.empty() ? name : parent + "/" + name;
    if (fs::exists(fs::symlink_status(tree.at(path))))
      continue;
    switch (random() % 10) {
      case 0:
      case 1:
        tree.folder(path);
        folders.push_back(path);
        break;
      case 2:
        tree.link(random() % 2 ? "../" : "a.e", path);  // dangling or not
        break;
      default:
        tree.file(path, random_text(random));
        break;
    }
  }
}

TEST(OskletFiles, GivesWhatOskletGivesForEachFileInWalkOrder) {
  for (unsigned seed : {1u, 2u, 3u}) {
    std::mt19937 random(seed);
    Tree tree;
    make_random_tree(tree, random);
    std::vector<std::pair<std::string, std::string>> files;
    walk_order::files_of(tree.root(), tree.root(), files);
    std::string expected;
    for (const auto& [path, shown] : files)
      expected += osklet_on(path, shown);
    ASSERT_GT(files.size(), 20u);
    ASSERT_GT(expected.size(), 2u * 256 * 1024) << "no file passes a cap";
    for (const char* jobs : {"1", "2", "3", "8", "64"}) {
      const Result r = run_files({"-j", jobs, tree.root()});
      EXPECT_EQ(r.out, expected) << "seed " << seed << ", -j " << jobs;
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(r.status, expected.empty() ? 0 : 1);
    }
  }
}

// A tree with a fault in each of a few files.
const std::string kFaulty = "class\tA\n  x\n";
std::string faults_of(const std::string& name) {
  return name + ":1:6:tab(s) not at the beginning of line\n" + name +
         ":2:2:double spaces\n";
}

TEST(OskletFiles, TakesEveryKindOfPathAndShowsItsName) {
  Tree tree;
  tree.folder("d");
  tree.file("d/x.e", kFaulty);
  tree.file("notes.txt", kFaulty);
  tree.link("d", "linked");
  tree.link("notes.txt", "note-link");
  const std::string d = tree.at("d");
  struct Case {
    std::vector<std::string> paths;
    std::string out;
  };
  const Case cases[] = {
      {{d}, faults_of(d + "/x.e")},
      {{d + "/"}, faults_of(d + "/x.e")},
      {{d + "//"}, faults_of(d + "//x.e")},
      {{tree.at("notes.txt")}, faults_of(tree.at("notes.txt"))},
      {{tree.at("linked")}, faults_of(tree.at("linked") + "/x.e")},
      {{tree.at("note-link")}, faults_of(tree.at("note-link"))},
      {{d + "/../d/x.e", d},
       faults_of(d + "/../d/x.e") + faults_of(d + "/x.e")},
      {{"-"}, faults_of("-")},
      {{"/dev/stdin"}, faults_of("/dev/stdin")},
      {{"-", "-"}, faults_of("-")},  // the second finds the end at once
  };
  for (const Case& c : cases) {
    for (const char* jobs : {"1", "4"}) {
      std::vector<std::string> arguments = c.paths;
      arguments.insert(arguments.begin(), {"-j", jobs});
      const Result r = run_files(arguments, kFaulty);
      EXPECT_EQ(r.out, c.out) << c.paths[0];
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(r.status, 1);
    }
  }
}

// With no PATH the current directory is walked and its names shown bare.
// An empty PATH (a variable left unset in a script) names no file, as an
// empty name in a list does not, and the run goes on.
TEST(OskletFiles, NoPathWalksTheCurrentDirectoryAndAnEmptyOneNothing) {
  Tree tree;
  tree.folder("s");
  tree.file("s/y.e", kFaulty);
  tree.file("x.e", kFaulty);
  Result r = run_files_in(tree.root(), {});
  EXPECT_EQ(r.out, faults_of("s/y.e") + faults_of("x.e"));
  EXPECT_EQ(r.status, 1);
  for (const char* jobs : {"1", "4"}) {
    r = run_files_in(tree.root(), {"-j", jobs, "", "x.e", ""});
    EXPECT_EQ(r.out, faults_of("x.e"));
    EXPECT_EQ(r.err,
              "osklet-files: : No such file or directory\n"
              "osklet-files: : No such file or directory\n");
    EXPECT_EQ(r.status, 2);
  }
}

// A FIFO named as a PATH is read like any file, however its writer
// delivers.
TEST(OskletFiles, ReadsAFifo) {
  Tree tree;
  tree.fifo("pipe");
  std::thread writer([&] {
    const int fd = open(tree.at("pipe").c_str(), O_WRONLY);
    for (char c : kFaulty)
      EXPECT_EQ(write(fd, &c, 1), 1);
    close(fd);
  });
  const Result r = run_files({tree.at("pipe")});
  writer.join();
  EXPECT_EQ(r.out, faults_of(tree.at("pipe")));
  EXPECT_EQ(r.status, 1);
}

TEST(OskletFiles, ReadsThePathsOfAList) {
  Tree tree;
  tree.folder("d");
  tree.file("d/in.e", kFaulty);
  tree.file("sp ace.e", kFaulty);
  tree.file("new\nline.e", kFaulty);
  const std::string list = tree.at("sp ace.e") + '\0' +
                           tree.at("new\nline.e") + '\0' + tree.at("d") +
                           '\0' + tree.at("sp ace.e");  // no NUL at the end
  const std::string listed = faults_of(tree.at("sp ace.e")) +
                             faults_of(tree.at("new\nline.e")) +
                             faults_of(tree.at("d/in.e")) +
                             faults_of(tree.at("sp ace.e"));
  tree.file("list", list);
  for (const char* jobs : {"1", "3"}) {
    Result r = run_files({"-j", jobs, "--files0-from=" + tree.at("list")});
    EXPECT_EQ(r.out, listed);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 1);
    r = run_files({"-j", jobs, "--files0-from", "-"}, list);
    EXPECT_EQ(r.out, listed);
    EXPECT_EQ(r.status, 1);
  }
  tree.file("with-stdin", tree.at("d") + '\0' + "-" + '\0');
  // "-" in a list: standard input, unless the list is standard input.
  Result r =
      run_files({"--files0-from=" + tree.at("with-stdin")}, "a\tb\n");
  EXPECT_EQ(r.out, faults_of(tree.at("d/in.e")) +
                       "-:1:2:tab(s) not at the beginning of line\n");
  EXPECT_EQ(r.status, 1);
  r = run_files({"--files0-from=-"}, tree.at("d") + '\0' + "-" + '\0');
  EXPECT_EQ(r.out, faults_of(tree.at("d/in.e")));
  EXPECT_EQ(r.err, "osklet-files: -: standard input is the list of names\n");
  EXPECT_EQ(r.status, 2);
  r = run_files({"--files0-from=" + tree.at("none")});
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "osklet-files: cannot read the list of names " +
                       tree.at("none") + ": No such file or directory\n");
  EXPECT_EQ(r.status, 2);
  // An empty name is told by its place in the list, and the run goes on.
  tree.file("with-empty", tree.at("d") + '\0' + '\0' + tree.at("sp ace.e"));
  r = run_files({"--files0-from=" + tree.at("with-empty")});
  EXPECT_EQ(r.out,
            faults_of(tree.at("d/in.e")) + faults_of(tree.at("sp ace.e")));
  EXPECT_EQ(r.err, "osklet-files: name 2 in the list of names " +
                       tree.at("with-empty") + " is empty\n");
  EXPECT_EQ(r.status, 2);
  r = run_files({"--files0-from=-"}, std::string("\0", 1));
  EXPECT_EQ(r.err,
            "osklet-files: name 1 in the list of names on standard input is "
            "empty\n");
  EXPECT_EQ(r.status, 2);
  r = run_files({"--files0-from=-"}, "");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.status, 0);
}

// A list as PowerShell 5 saves what `git ls-files -z` writes: a UTF-16
// byte-order mark, the names in UTF-16 each ended by a unit 0, and a CR LF
// after the last. Read as bytes, the NULs between its characters would
// make "." of every dot, and the current folder walked.
TEST(OskletFiles, ReadsAListSavedAsUtf16) {
  Tree tree;
  tree.folder("sub");
  tree.file("sub/b.e", kFaulty);
  tree.file("\xC3\xA9t\xC3\xA9.e", kFaulty);
  tree.file("a.e", kFaulty);
  tree.file("other.e", kFaulty);
  using namespace std::literals;
  const std::u16string names = u"\u00E9t\u00E9.e\0sub\0a.e\0\r\n"s;
  for (const bool little : {true, false}) {
    std::string list = little ? "\xFF\xFE" : "\xFE\xFF";
    for (const char16_t unit : names) {
      const char low = static_cast<char>(unit & 0xFF);
      const char high = static_cast<char>(unit >> 8);
      list += little ? low : high;
      list += little ? high : low;
    }
    tree.file("list", list);
    const Result r = run_files_in(tree.root(), {"--files0-from=list"});
    EXPECT_EQ(r.out, faults_of("\xC3\xA9t\xC3\xA9.e") +
                         faults_of("sub/b.e") + faults_of("a.e"));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 1);
  }
}

// At a terminal, as standard input or named as a PATH, the terminal rules
// of osklet: the same keys typed give the same lines as osklet prints.
TEST(OskletFiles, ReadsATerminalAsOskletDoes) {
  TERMINAL_OR_SKIP();
  const std::string ctrl_z = "\x16\x1A";  // typed as Ctrl-V Ctrl-Z
  const std::string ctrl_d = "\x04";
  const std::vector<std::vector<std::string>> typings = {
      {"a  b\n", ctrl_z + "x\ty\n", "p\tq\n"},
      {"ab" + ctrl_z + "cd  \tx\n", "e\tf\n", "g  h\n"},
      {"a " + ctrl_z + "\n", " b\n"},
      {"a\tb\r\n", "c  d\n"},
  };
  auto typed_at = [&](const std::vector<std::string>& keys, bool named,
                      const char* program) {
    terminal::Terminal t;
    std::vector<std::string> argv = {"checker"};
    if (named)
      argv.push_back(t.slave_name());
    else if (program == std::string(OSKLET_FILES_PATH))
      argv.push_back("-");
    Child child({argv, program, named ? subprocess::kClosed : t.slave});
    t.close_slave();
    for (const std::string& k : keys)
      t.type(k);
    t.type(ctrl_d);
    return finish_within(child, 60);
  };
  for (const std::vector<std::string>& keys : typings) {
    const Result osklet = typed_at(keys, false, OSKLET_PATH);
    ASSERT_EQ(osklet.status, 0);
    const Result files = typed_at(keys, false, OSKLET_FILES_PATH);
    EXPECT_EQ(files.out, osklet.out) << testing::PrintToString(keys);
    EXPECT_EQ(files.status, osklet.out.empty() ? 0 : 1);
    const Result named = typed_at(keys, true, OSKLET_FILES_PATH);
    std::string renamed;
    for (std::size_t at = 0; at < named.out.size();) {
      const std::size_t colon = named.out.find(':', at);
      const std::size_t end = named.out.find('\n', at) + 1;
      renamed += '-';
      renamed.append(named.out, colon, end - colon);
      at = end;
    }
    EXPECT_EQ(renamed, osklet.out) << testing::PrintToString(keys);
  }
}

// `commands` run by sh in a git work tree made at the tree's root, "$2"
// naming osklet-files: the README's CI step with the real git.
Result in_git_work_tree(const Tree& tree, const std::string& commands) {
  Child child({{"sh", "-c", "cd \"$1\" && git init -q . && " + commands, "sh",
                tree.root(), OSKLET_FILES_PATH},
               "/bin/sh"});
  return child.communicate();
}

// The tracked .e files, in git's order, whatever their folders; an
// untracked one is not checked.
TEST(OskletFiles, ChecksWhatGitTracks) {
  if (access("/usr/bin/git", X_OK) != 0)
    GTEST_SKIP() << "git not found: install git";
  Tree tree;
  tree.folder("src");
  tree.file("src/a b.e", kFaulty);
  tree.file("top.e", kFaulty);
  tree.file("clean.e", "class A\n");
  tree.file("notes.txt", kFaulty);
  const Result r = in_git_work_tree(
      tree,
      "git add src top.e clean.e notes.txt && "
      ">untracked.e && printf 'a  b' >untracked.e && "
      "git ls-files -z -- '*.e' | \"$2\" --files0-from=-");
  EXPECT_EQ(r.out, faults_of("src/a b.e") + faults_of("top.e"));
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 1);
}

// The same step without -z: git writes a name a line, which is one name
// holding line ends in a list. The error says how the names must end.
TEST(OskletFiles, TellsAListOfLinesHowItsNamesMustEnd) {
  if (access("/usr/bin/git", X_OK) != 0)
    GTEST_SKIP() << "git not found: install git";
  Tree tree;
  tree.folder("src");
  tree.file("src/a b.e", kFaulty);
  tree.file("top.e", kFaulty);
  const Result r = in_git_work_tree(
      tree, "git add src top.e && "
            "git ls-files -- '*.e' | \"$2\" --files0-from=-");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "osklet-files: src/a b.e\ntop.e\n: No such file or directory; "
            "the names in a list must be ended by NUL bytes, as git ls-files "
            "-z writes them\n");
  EXPECT_EQ(r.status, 2);
}

// What cannot be checked is told on standard error in its place, after
// the output before it, and the run goes on.
TEST(OskletFiles, TellsWhatCannotBeCheckedAndGoesOn) {
  Tree tree;
  tree.file("a.e", kFaulty);
  tree.file("file", "");
  const std::string a = tree.at("a.e");
  struct Case {
    std::vector<std::string> paths;
    std::string out, err;
  };
  const Case cases[] = {
      {{tree.at("none"), a},
       faults_of(a),
       "osklet-files: " + tree.at("none") + ": No such file or directory\n"},
      {{a, tree.at("file/x")},
       faults_of(a),
       "osklet-files: " + tree.at("file/x") + ": Not a directory\n"},
      // A file whose read fails: osklet-files' own memory at address 0.
      {{"/proc/self/mem", a},
       faults_of(a),
       "osklet-files: /proc/self/mem: Input/output error\n"},
  };
  for (const Case& c : cases) {
    for (const char* jobs : {"1", "4"}) {
      std::vector<std::string> arguments = c.paths;
      arguments.insert(arguments.begin(), {"-j", jobs});
      const Result r = run_files(arguments);
      EXPECT_EQ(r.out, c.out);
      EXPECT_EQ(r.err, c.err);
      EXPECT_EQ(r.status, 2);
    }
  }
}

// A folder that cannot be read, for a user that may not: root may read
// any, so as root the check runs as nobody.
TEST(OskletFiles, TellsAFolderThatCannotBeRead) {
  Tree tree;
  chmod(tree.root().c_str(), 0755);
  tree.folder("d");
  tree.folder("d/locked");
  tree.file("d/locked/in.e", kFaulty);
  tree.file("d/m.e", kFaulty);
  tree.file("d/a.e", kFaulty);
  chmod(tree.at("d/locked").c_str(), 0);
  std::vector<std::string> argv = {OSKLET_FILES_PATH, "-j", "2", tree.at("d")};
  std::string program = OSKLET_FILES_PATH;
  if (geteuid() == 0) {
    if (access("/usr/bin/setpriv", X_OK) != 0)
      GTEST_SKIP() << "running as root without setpriv";
    argv.insert(argv.begin(), {"/usr/bin/setpriv", "--reuid=65534",
                               "--regid=65534", "--clear-groups"});
    program = argv[0];
  }
  Child child({argv, program});
  const Result r = child.communicate();
  chmod(tree.at("d/locked").c_str(), 0755);
  if (r.status == 2 && r.err.find("Permission denied") != std::string::npos &&
      r.err.find("locked") == std::string::npos)
    GTEST_SKIP() << "nobody, as whom root runs this test, cannot reach "
                    "the test folder: the build tree must be readable by "
                    "nobody (clone outside a 0700 home folder): "
                 << r.err;
  EXPECT_EQ(r.out, faults_of(tree.at("d/a.e")) + faults_of(tree.at("d/m.e")));
  EXPECT_EQ(r.err, "osklet-files: " + tree.at("d/locked") +
                       ": Permission denied\n");
  EXPECT_EQ(r.status, 2);
}

// A text that begins with a UTF-16 byte-order mark, either way round, is
// told and not checked: as bytes it would have a fault at every other
// column. The same bytes anywhere else are bytes like any other.
TEST(OskletFiles, TellsUtf16TextAndChecksNoneOfIt) {
  const std::string text = "a\tb  c\n";
  std::string little = "\xFF\xFE";
  std::string big = "\xFE\xFF";
  for (char c : text) {
    little += {c, '\0'};
    big += {'\0', c};
  }
  Tree tree;
  tree.file("big.e", big);
  tree.file("little.e", little);
  tree.file("one.e", "\xFF");
  tree.file("within.e", kFaulty + "\xFF\xFE\n");
  const std::string tail = ": UTF-16 text, which is not checked (save it as "
                           "UTF-8)\n";
  const Result r = run_files({"-j", "2", tree.root()});
  EXPECT_EQ(r.out, faults_of(tree.at("within.e")));
  EXPECT_EQ(r.err, "osklet-files: " + tree.at("big.e") + tail +
                       "osklet-files: " + tree.at("little.e") + tail);
  EXPECT_EQ(r.status, 2);

  // Standard input whose first read brings only the first byte.
  Child child({{"osklet-files", "-j", "1", "-"}, OSKLET_FILES_PATH});
  ASSERT_EQ(write(child.in(), little.data(), 1), 1);
  ASSERT_TRUE(subprocess::wait_until_asleep(child.pid()));
  ASSERT_EQ(write(child.in(), little.data() + 1, little.size() - 1),
            static_cast<ssize_t>(little.size() - 1));
  child.close_in();
  const Result in = child.finish();
  EXPECT_EQ(in.out, "");
  EXPECT_EQ(in.err, "osklet-files: -" + tail);
  EXPECT_EQ(in.status, 2);
}

TEST(OskletFiles, StatusSaysCleanFaultyOrNotChecked) {
  Tree tree;
  tree.folder("empty");
  tree.file("clean.e", "class A\n\tx -- ok\n");
  tree.file("faulty.e", kFaulty);
  struct Case {
    std::vector<std::string> paths;
    int status;
  };
  const Case cases[] = {
      {{tree.at("empty")}, 0},
      {{tree.at("clean.e")}, 0},
      {{tree.at("clean.e"), tree.at("faulty.e")}, 1},
      {{tree.at("faulty.e"), tree.at("none")}, 2},  // 2 wins over 1
      {{tree.at("none"), tree.at("clean.e")}, 2},
  };
  for (const Case& c : cases)
    EXPECT_EQ(run_files(c.paths).status, c.status) << c.paths[0];
}

// A wrong command line checks nothing: a short complaint, a pointer to
// --help, status 2.
TEST(OskletFiles, AWrongCommandLineChecksNothing) {
  const std::vector<std::vector<std::string>> cases = {
      {"-x", "-"},       {"-", "--jobs"},
      {"-j", "0", "-"},  {"-j", "many", "-"},
      {"-", "-j"},       {"--files0-from=-", "-"},
  };
  for (const std::vector<std::string>& arguments : cases) {
    const Result r = run_files(arguments, kFaulty);
    EXPECT_EQ(r.out, "") << arguments[0];
    EXPECT_EQ(r.status, 2);
    const std::size_t first_line = r.err.find('\n');
    ASSERT_NE(first_line, std::string::npos);
    EXPECT_EQ(r.err.rfind("osklet-files: ", 0), 0u);
    EXPECT_EQ(r.err.substr(first_line + 1), "See osklet-files --help.\n");
  }
}

TEST(OskletFiles, ShowsItsUsageAndVersion) {
  Result r = run_files({"--help"});
  EXPECT_EQ(r.out.rfind("usage: osklet-files [-j N] [--format=FORMAT] "
                        "[--color=WHEN] [-q]\n"
                        "                    [--fix | --diff] "
                        "[--tab-width=N]\n"
                        "                    [--no-switches] "
                        "[--files0-from=FILE]\n"
                        "                    [--exclude=PATTERN]... "
                        "[--no-ignore]\n"
                        "                    [--force-exclude] [--list-files] "
                        "[--]\n"
                        "                    [PATH...]\n",
                        0),
            0u);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  // The name and version, then the copyright, the licence and the
  // warranty, in the words of the other companion programs.
  r = run_files({"--version"});
  EXPECT_EQ(r.out, std::string("osklet-files ") + TOOLS_VERSION +
                       "\nCopyright (C) 2026 the vantrel and osklet authors.\n"
                       "License MIT: <https://opensource.org/licenses/MIT>.\n"
                       "This is free software: you are free to change and "
                       "redistribute it.\n"
                       "There is NO WARRANTY, to the extent permitted by "
                       "law.\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

// A tree big enough to write for a while, then a FIFO nobody opens: a run
// that did not end when its reader went away would wait on it for ever.
struct BigTreeThenFifo {
  BigTreeThenFifo() {
    tree.folder("big");
    std::string text;
    for (int i = 0; i < 2000; ++i)
      text += "a  b\tc\n";
    for (int i = 0; i < 200; ++i)
      tree.file("big/f" + std::to_string(i) + ".e", text);
    tree.fifo("never");
  }
  std::vector<std::string> argv() const {
    return {"osklet-files", tree.at("big"), tree.at("never")};
  }
  Tree tree;
};

TEST(OskletFiles, EndsAtOnceWhenItsReaderGoesAway) {
  BigTreeThenFifo big;
  // Also when its parent left SIGPIPE ignored.
  for (const char* trap : {"", "trap '' PIPE; "}) {
    std::vector<std::string> argv = {"sh", "-c",
                                     std::string(trap) + "exec \"$@\"", "sh"};
    for (const std::string& a : big.argv())
      argv.push_back(a);
    argv[4] = OSKLET_FILES_PATH;
    Child child({argv, "/bin/sh"});
    std::string first;
    while (first.find('\n') == std::string::npos)
      first += subprocess::read_some(child.out(), 10000);
    EXPECT_EQ(first.substr(0, first.find('\n') + 1),
              big.tree.at("big/f0.e") + ":1:3:double spaces\n");
    close(child.out());
    const Result r = finish_within(child, 60);
    EXPECT_EQ(r.signal, SIGPIPE) << trap;
    EXPECT_EQ(r.err, "");
  }
}

TEST(OskletFiles, AFailedWriteEndsTheRunWithStatusTwo) {
  BigTreeThenFifo big;
  const int full = open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  Options options{big.argv(), OSKLET_FILES_PATH};
  options.out = full;
  Child child(options);
  close(full);
  const Result r = finish_within(child, 60);
  EXPECT_EQ(r.err, "osklet-files: write error: No space left on device\n");
  EXPECT_EQ(r.status, 2);
}

// Ctrl-C ends it by the default action, without the notice osklet writes;
// what it held for a pipe is lost.
TEST(OskletFiles, AnInterruptEndsItByTheDefaultAction) {
  Tree tree;
  tree.file("a.e", kFaulty);
  tree.fifo("never");
  Child child({{"osklet-files", "-j", "1", tree.at("a.e"), tree.at("never")},
               OSKLET_FILES_PATH});
  // In one thread the only wait is in the open of the FIFO.
  ASSERT_TRUE(subprocess::wait_until_asleep(child.pid()));
  kill(child.pid(), SIGINT);
  const Result r = child.finish();
  EXPECT_EQ(r.signal, SIGINT);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
}

}  // namespace
