// osklet-files.exe end to end under Wine: a small tree walked with '\'
// between the names, the same diagnostics as on POSIX with CR LF line
// ends, standard input, a list of names, and the exit statuses.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/reference_check.h"
#include "tests/support/temp_tree.h"
#include "tests/windows/wine_support.h"

namespace {

using subprocess::Child;
using subprocess::Result;
using wine_support::crlf;
using wine_support::run_files;
using wine_support::wine;
using wine_support::windows_path;

// reference_check's lines for `text`, named `name` instead of "-".
std::string named(const std::string& name, const std::string& text) {
  const std::string lines = reference_check::file_diagnostics(text);
  std::string out;
  for (std::size_t at = 0; at < lines.size();) {
    // `end` is one past the LF, so each piece keeps its line end, and at + 1 drops the "-":
    // "-:1:6:..." becomes "name:1:6:...". Each line must end in LF, since npos + 1 is 0 and the
    // loop would start over.
    const std::size_t end = lines.find('\n', at) + 1;
    out += name + lines.substr(at + 1, end - at - 1);
    at = end;
  }
  return out;
}

const std::string kFaulty = "class\tA\r\n  x -- y  z\r\n";
// The second line starts with Ctrl-Z, where a Windows text-mode read stops; the two spaces after
// it are seen only if the file is read as bytes.
const std::string kOther = "a  b\n\x1a  c\n";

TEST(WindowsOskletFiles, WalksATreeWithBackslashesAndCrLf) {
  temp_tree::Tree tree;
  tree.folder("a");
  tree.file("a/x.e", kFaulty);
  tree.file("a.e", kOther);
  tree.file("B.e", kFaulty);
  tree.file("notes.txt", kFaulty);
  tree.file(".hidden.e", kFaulty);
  const std::string root = windows_path(tree.root());
  // "B" (0x42) sorts before "a" (0x61), and the folder "a" before "a.e" as the shorter name.
  // Comparing whole paths would put a.e first, as '.' is below both separators. The .txt file and
  // the dot file have faults too, so they would show if they were taken.
  const std::string expected = crlf(named(root + "\\B.e", kFaulty) +
                                    named(root + "\\a\\x.e", kFaulty) +
                                    named(root + "\\a.e", kOther));
  // The output must not depend on how many jobs share the work.
  for (const char* jobs : {"1", "3"}) {
    const Result r = run_files({"-j", jobs, root});
    EXPECT_EQ(r.out, expected) << "-j " << jobs;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 1);
  }
  // A PATH that ends in a separator gets none added.
  const Result r = run_files({root + "\\a\\"});
  EXPECT_EQ(r.out, crlf(named(root + "\\a\\x.e", kFaulty)));
}

// The same files and rules as on POSIX, matched without regard to ASCII
// case as git's default on Windows has it, with CR LF ignore files.
TEST(WindowsOskletFiles, SkipsWhatTheIgnoreFilesNameWhateverTheCase) {
  // The user's git config and global excludes file would be in the home
  // of the tests' own Wine session, which holds none.
  temp_tree::Tree tree;
  tree.folder(".git");
  tree.folder(".git/info");
  tree.file(".git/info/exclude", "*.TMP.e\r\n");
  tree.file(".gitignore", "\xEF\xBB\xBF" "BUILD/\r\n/Gen/*.e\r\n!gen/Keep.e\r\n");
  tree.folder("build");
  tree.file("build/a.e", kFaulty);
  tree.folder("gen");
  tree.file("gen/x.e", kFaulty);
  tree.file("gen/keep.e", kFaulty);
  tree.file("b.tmp.e", kFaulty);
  tree.file("c.e", kFaulty);
  tree.folder("sub");
  tree.file("sub/.oskletignore", "C.E\r\n");
  tree.file("sub/c.e", kFaulty);
  tree.file("sub/d.e", kFaulty);
  const std::string root = windows_path(tree.root());
  Result r = run_files({"--list-files", root});
  EXPECT_EQ(r.out, crlf(root + "\\c.e\n" + root + "\\gen\\keep.e\n" + root +
                        "\\sub\\d.e\n"));
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  r = run_files({"--list-files", "--exclude=/SUB/D.E", root});
  EXPECT_EQ(r.out, crlf(root + "\\c.e\n" + root + "\\gen\\keep.e\n"));
  // Named files are checked, unless --force-exclude; '/' is a separator
  // there too.
  const std::string built = root + "\\build\\a.e";
  r = run_files({built});
  EXPECT_EQ(r.out, crlf(named(built, kFaulty)));
  r = run_files({"--force-exclude", built, root + "/gen/x.e", root + "\\c.e"});
  EXPECT_EQ(r.out, crlf(named(root + "\\c.e", kFaulty)));
  EXPECT_EQ(r.status, 1);
}

// A .git file names the repository's folder as git for Windows writes it,
// with '/' between the names.
TEST(WindowsOskletFiles, ReadsTheRepositoryThatADotGitFileNames) {
  temp_tree::Tree tree;
  tree.folder("store");
  tree.folder("store/info");
  tree.file("store/info/exclude", "A.E\r\n");
  tree.folder("w");
  tree.file("w/.git", "gitdir: ../store\r\n");
  tree.file("w/a.e", kFaulty);
  tree.file("w/b.e", kFaulty);
  const std::string w = windows_path(tree.at("w"));
  const Result r = run_files({"--list-files", w});
  EXPECT_EQ(r.out, crlf(w + "\\b.e\n"));
  EXPECT_EQ(r.status, 0);
}

TEST(WindowsOskletFiles, ReadsStandardInputAndAListOfNames) {
  temp_tree::Tree tree;
  tree.file("sp ace.e", kFaulty);
  Result r = run_files({"-"}, kFaulty);
  EXPECT_EQ(r.out, crlf(reference_check::file_diagnostics(kFaulty)));
  EXPECT_EQ(r.status, 1);
  const std::string name = windows_path(tree.at("sp ace.e"));
  // A NUL ends the name, so its space is part of it.
  r = run_files({"--files0-from=-"}, name + '\0');
  EXPECT_EQ(r.out, crlf(named(name, kFaulty)));
  EXPECT_EQ(r.status, 1);
}

TEST(WindowsOskletFiles, StatusesAndMessagesEndInCrLf) {
  temp_tree::Tree tree;
  tree.file("clean.e", "class A\r\n");
  Result r = run_files({windows_path(tree.at("clean.e"))});
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.status, 0);
  const std::string none = windows_path(tree.at("none.e"));
  r = run_files({none, windows_path(tree.at("clean.e"))});
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err.rfind("osklet-files: " + none + ": ", 0), 0u) << r.err;
  EXPECT_EQ(r.err.substr(r.err.size() - 2), "\r\n");
  EXPECT_EQ(r.status, 2);
  // An empty PATH names nothing: no walk of the current folder.
  r = run_files({"", windows_path(tree.at("clean.e"))});
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err.rfind("osklet-files: : ", 0), 0u) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_EQ(r.status, 2);
  r = run_files({"-j", "0"});
  EXPECT_EQ(r.err, crlf("osklet-files: -j takes a number of jobs from 1 to "
                        "1024, not '0'\nSee osklet-files --help.\n"));
  EXPECT_EQ(r.status, 2);
}

// -j 1024, the most the help allows, in a 32-bit process: 1024 workers
// hold a pipe each open at once, which many_pipes.exe sees before it
// lets a byte through. A named pipe is a PATH like a file.
TEST(WindowsOskletFiles, RunsTheMostWorkersAtOnce) {
  temp_tree::Tree tree;
  const std::string list = windows_path(tree.at("list"));
  Child child(wine({MANY_PIPES_EXE, "1024", list,
                    windows_path(OSKLET_FILES_EXE), "-j", "1024",
                    "--files0-from=" + list}));
  const Result r = child.communicate();
  EXPECT_EQ(r.err, "connected 1024\n");
  std::string expected;
  const std::string names = subprocess::read_file(tree.at("list"));
  for (std::size_t at = 0; at < names.size();) {
    const std::size_t end = names.find('\0', at);
    expected += names.substr(at, end - at) + ":1:3:double spaces\n";
    at = end + 1;
  }
  EXPECT_EQ(std::count(expected.begin(), expected.end(), '\n'), 1024);
  EXPECT_EQ(r.out, crlf(expected));
  EXPECT_EQ(r.status, 1);
}

// Switches in the source, in a file longer than a read: the words in a
// verbatim string that began a block before switch nothing, the text
// before them read again at its offset (the position of the reads left as
// it was); the real switch after the string does, and --no-switches
// reports everything.
TEST(WindowsOskletFiles, ObeysTheSwitchesInTheSource) {
  std::string text;
  std::string before;  // the lines before the real switch
  for (int i = 0; i < 500; ++i)
    text += "\tx  := y\t-- filler\r\n";
  text += "\ts := \"[\r\n";
  for (int i = 0; i < 3000; ++i)
    text += i == 2500 ? "-- osklet: off\r\n" : "  in the string\r\n";
  text += "]\"\r\n";
  for (int i = 0; i < 500; ++i)
    text += "\tz  := w\r\n";
  before = text;
  text += "-- osklet: off\r\n";
  for (int i = 0; i < 500; ++i)
    text += "\tz  := w\r\n";
  temp_tree::Tree tree;
  tree.file("big.e", text);
  const std::string name = windows_path(tree.at("big.e"));
  Result r = run_files({name});
  EXPECT_EQ(r.out, crlf(named(name, before)));
  EXPECT_EQ(r.status, 1);
  r = run_files({"--no-switches", name});
  EXPECT_EQ(r.out, crlf(named(name, text)));
}

// "/?" is the help, as for every Windows program; after "--" a PATH.
TEST(WindowsOskletFiles, SlashQuestionShowsTheHelp) {
  const Result help = run_files({"--help"});
  // Without these two checks, "/?" could pass by failing in the same way as --help.
  ASSERT_EQ(help.status, 0);
  ASSERT_NE(help.out.find("usage: osklet-files"), std::string::npos);
  const Result r = run_files({"/?"});
  EXPECT_EQ(r.out, help.out);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  const Result path = run_files({"--", "/?"});
  EXPECT_EQ(path.out, "");
  EXPECT_EQ(path.err.rfind("osklet-files: /?: ", 0), 0u) << path.err;
  EXPECT_EQ(path.status, 2);
}

// A report names the files as Windows shows them, and SARIF as URIs with
// "/" between the names and the drive's colon encoded.
TEST(WindowsOskletFiles, ReportsNameFilesAsWindowsShowsThem) {
  temp_tree::Tree tree;
  tree.folder("a b");
  tree.file("a b/x.e", kFaulty);
  const std::string root = windows_path(tree.root());
  std::string uri = "file:///";
  std::string json_name;  // the shown name in a JSON string
  for (const char c : root + "\\a b\\x.e") {
    ASSERT_TRUE(std::isalnum(static_cast<unsigned char>(c)) ||
                std::string_view("._-\\: ").find(c) != std::string::npos)
        << "a folder name this test cannot encode: " << root;
    uri += c == '\\' ? std::string("/")
           : c == ':'  ? std::string("%3A")
           : c == ' '  ? std::string("%20")
                       : std::string(1, c);
    json_name += c == '\\' ? std::string("\\\\") : std::string(1, c);
  }
  Result r = run_files({"--format=sarif", root});
  EXPECT_NE(r.out.find("{\"uri\":\"" + uri + "\"},\"region\""),
            std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("%SRCROOT%\""), std::string::npos);
  EXPECT_EQ(r.out.substr(r.out.size() - 2), "\r\n");
  EXPECT_EQ(r.status, 1);
  r = run_files({"--format=rdjsonl", root});
  EXPECT_EQ(r.out.rfind("{\"message\":\"tab(s) not at the beginning of "
                        "line\",\"location\":{\"path\":\"" + json_name +
                        "\",\"range\":{\"start\":{\"line\":1,\"column\":6},"
                        "\"end\":{\"line\":1,\"column\":7}}}",
                        0),
            0u)
      << r.out;
  // Its line, a suggestion of the fix at its end, ends in CR LF.
  EXPECT_EQ(r.out.find('\n'), r.out.find("\"}]}\r\n") + 5);
  EXPECT_EQ(r.status, 1);
}

}  // namespace
