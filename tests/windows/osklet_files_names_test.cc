// osklet-files.exe under Wine on the names Windows users have: names in
// many scripts, one that differs from another only by a letter that the
// ANSI code page has not, reserved device names, a path longer than the
// plain form allows. Every file is checked by its own name, and what the
// program writes through a pipe (UTF-8) is what the Linux build writes for
// the same tree, with '\' for '/' and CR LF.

#include <fcntl.h>
#include <glob.h>
#include <iconv.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/temp_tree.h"
#include "tests/windows/wine_support.h"

namespace {

using subprocess::Child;
using subprocess::Options;
using subprocess::Result;
using wine_support::crlf;
using wine_support::wine;
using wine_support::windows_path;

// Each file's one fault is at a column of its own, so that a file checked
// in another's place shows.
std::string one_fault_at(std::size_t column) {
  return "class X\n" + std::string(column - 2, 'x') + "  y\n";
}

// A tree of the names, and the files a walk takes, in its order.
class NamesTree {
 public:
  NamesTree() {
    // Ωmega.e beside Omega.e: the ANSI code page maps Ω to O.
    add("Omega.e");
    add("\u03A9mega.e");
    add("\u00E9.e");
    add("\u0141\u00F3d\u017A.e");
    tree_.folder("\u041F\u0440\u0438\u0432\u0435\u0442");
    add("\u041F\u0440\u0438\u0432\u0435\u0442/\u043A\u043B\u0430\u0441\u0441.e");
    tree_.folder("\u65E5\u672C\u8A9E");
    add("\u65E5\u672C\u8A9E/\u30AF\u30E9\u30B9.e");
    add("\U0001F600.e");
    // Device names in the plain form; files in a checkout from elsewhere.
    for (const char* name : {"aux.e", "con.e", "nul.e", "com1.e", "lpt1.e"})
      add(name);
    // A path of more than 300 characters, in folders of 70.
    std::string deep;
    for (int i = 0; i < 5; ++i) {
      deep += (i ? "/" : "") + std::string(68, 'd') + std::to_string(10 + i);
      tree_.folder(deep);
    }
    add(deep + "/deep.e");
    // Saved by Notepad as "Unicode": told, not checked.
    tree_.file("notepad.e", std::string("\xFF\xFE" "a\0\t\0b\0\n\0", 10));
  }

  const temp_tree::Tree& tree() const { return tree_; }
  std::string root() const { return windows_path(tree_.root()); }
  // The files checked, each with its one fault.
  std::size_t checked() const { return files_.size(); }
  const std::vector<std::string>& files() const { return files_; }

 private:
  void add(const std::string& name) {
    tree_.file(name, one_fault_at(files_.size() + 3));
    files_.push_back(name);
  }

  temp_tree::Tree tree_;
  std::vector<std::string> files_;
};

// The Linux build's output for `arguments`.
Result run_linux(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "osklet-files");
  Child child({arguments, OSKLET_FILES_LINUX});
  return child.communicate();
}

Result run_windows(std::vector<std::string> arguments,
                   std::string_view input = {}) {
  arguments.insert(arguments.begin(), OSKLET_FILES_EXE);
  Child child(wine(arguments));
  return child.communicate(input);
}

// What the Linux build wrote about files under `root`, as the Windows
// build writes it: each name that begins with `root` in the form Wine
// shows it, with '\' for '/' up to the ':' after the name, and CR LF.
std::string as_on_windows(const std::string& text, const std::string& root) {
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t found = text.find(root, at);
    if (found == std::string::npos) {
      out += text.substr(at);
      break;
    }
    out += text.substr(at, found - at);
    const std::size_t colon = text.find(':', found);
    out += windows_path(text.substr(found, colon - found));
    at = colon;
  }
  return crlf(out);
}

std::size_t lines_of(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST(WindowsNames, EveryFileIsCheckedByItsOwnName) {
  const NamesTree names;
  const Result linux = run_linux({names.tree().root()});
  // Each file once, the UTF-16 one told.
  ASSERT_EQ(lines_of(linux.out), names.checked()) << linux.out;
  ASSERT_EQ(lines_of(linux.err), 1u) << linux.err;
  ASSERT_EQ(linux.status, 2);
  const std::string out = as_on_windows(linux.out, names.tree().root());
  const std::string err = as_on_windows(linux.err, names.tree().root());
  for (const char* jobs : {"1", "3", "1024"}) {
    const Result r = run_windows({"-j", jobs, names.root()});
    EXPECT_EQ(r.out, out) << "-j " << jobs;
    EXPECT_EQ(r.err, err) << "-j " << jobs;
    EXPECT_EQ(r.status, 2) << "-j " << jobs;
  }
}

// A list as git writes it, in UTF-8, from a file with a name of its own
// in another script; a name that is not UTF-8 is told, its bytes shown,
// and the run goes on.
TEST(WindowsNames, TheSameNamesThroughAUtf8List) {
  const NamesTree names;
  std::string list;
  std::vector<std::string> paths;
  for (const std::string& file : names.files()) {
    paths.push_back(names.tree().at(file));
    list += windows_path(paths.back()) + '\0';
    // A name in another code page, which no file can have here.
    if (paths.size() == 2)
      list += std::string("caf\xE9.e") + '\0';
  }
  const Result linux = run_linux(paths);
  ASSERT_EQ(lines_of(linux.out), names.checked());
  names.tree().file("\u0441\u043F\u0438\u0441\u043E\u043A", list);
  const Result r = run_windows(
      {"--files0-from=" + windows_path(names.tree().at(
                              "\u0441\u043F\u0438\u0441\u043E\u043A"))});
  EXPECT_EQ(r.out, as_on_windows(linux.out, names.tree().root()));
  EXPECT_EQ(r.err, crlf("osklet-files: caf\\xE9.e: not UTF-8, as every name "
                        "in the list must be\n"));
  EXPECT_EQ(r.status, 2);
}

// UTF-8 text as UTF-16 LE, by the C library's converter.
std::string utf16_le(const std::string& text) {
  const iconv_t to = iconv_open("UTF-16LE", "UTF-8");
  EXPECT_NE(to, reinterpret_cast<iconv_t>(-1));
  std::string in = text;
  std::string out(4 * text.size() + 4, '\0');
  char* from = in.data();
  std::size_t left = in.size();
  char* into = out.data();
  std::size_t room = out.size();
  EXPECT_NE(iconv(to, &from, &left, &into, &room), static_cast<size_t>(-1));
  iconv_close(to);
  out.resize(out.size() - room);
  return out;
}

// The list as PowerShell 5 saves `git ls-files -z` with ">": a byte-order
// mark, the names in UTF-16 each ended by a unit 0 (those past the BMP in
// two surrogates), and a CR LF after the last.
TEST(WindowsNames, TheSameNamesThroughAUtf16List) {
  const NamesTree names;
  std::string list;
  std::vector<std::string> paths;
  for (const std::string& file : names.files()) {
    paths.push_back(names.tree().at(file));
    list += windows_path(paths.back()) + '\0';
  }
  const Result linux = run_linux(paths);
  ASSERT_EQ(lines_of(linux.out), names.checked());
  names.tree().file("list", "\xFF\xFE" + utf16_le(list + "\r\n"));
  const Result r =
      run_windows({"--files0-from=" + windows_path(names.tree().at("list"))});
  EXPECT_EQ(r.out, as_on_windows(linux.out, names.tree().root()));
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 1);
}

// cmd leaves wildcards to the program: a PATH whose last name has * or ?
// and that names no file gives the matches in byte order of their names,
// as the shell gives the Linux build its PATHs, a folder walked; no match
// is an error that names the pattern, and the run goes on.
TEST(WindowsNames, WildcardsInTheLastNameAreExpanded) {
  const NamesTree names;
  const std::string root = names.tree().root();
  // What a POSIX shell makes of the patterns: glob(3) sorts by strcmp in
  // this process's C locale, which is byte order. There a ? is one byte,
  // where Windows takes one character: that pattern's matches are listed.
  auto shell = [&](const std::string& pattern) {
    if (pattern == "?mega.e")
      return std::vector<std::string>{root + "/Omega.e",
                                      root + "/\u03A9mega.e"};
    glob_t found;
    std::vector<std::string> paths;
    if (glob((root + "/" + pattern).c_str(), 0, nullptr, &found) == 0)
      paths.assign(found.gl_pathv, found.gl_pathv + found.gl_pathc);
    globfree(&found);
    return paths;
  };
  for (const std::string pattern : {"*.e", "?mega.e", "*", "\u65E5*"}) {
    const std::vector<std::string> paths = shell(pattern);
    ASSERT_FALSE(paths.empty()) << pattern;
    const Result linux = run_linux(paths);
    const Result r = run_windows({names.root() + "\\" + pattern});
    EXPECT_EQ(r.out, as_on_windows(linux.out, root)) << pattern;
    EXPECT_EQ(r.err, as_on_windows(linux.err, root)) << pattern;
    EXPECT_EQ(r.status, linux.status) << pattern;
  }
  const std::string none = names.root() + "\\*.x";
  const std::string first = windows_path(names.tree().at(names.files()[0]));
  Result r = run_windows({none, first});
  EXPECT_EQ(r.out, crlf(first + ":2:3:double spaces\n"));
  EXPECT_EQ(r.err, crlf("osklet-files: " + none +
                        ": no file or folder matches it\n"));
  EXPECT_EQ(r.status, 2);
  // A wildcard before the last name is a name like any other.
  r = run_windows({names.root() + "\\*\\kl.e"});
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err.rfind("osklet-files: " + names.root() + "\\*\\kl.e: ", 0),
            0u)
      << r.err;
  EXPECT_EQ(r.status, 2);
}

// A path that even the long form cannot hold is told, and the run goes on.
TEST(WindowsNames, APathPastTheLongestIsToldAndTheRunGoesOn) {
  const NamesTree names;
  const std::string beyond = "Z:\\" + std::string(32800, 'x');
  const std::string first = windows_path(names.tree().at(names.files()[0]));
  const Result r = run_windows({"--files0-from=-"}, beyond + '\0' + first);
  EXPECT_EQ(r.out, crlf(first + ":2:3:double spaces\n"));
  EXPECT_EQ(r.err,
            crlf("osklet-files: " + beyond +
                 ": The path is longer than the 32767 UTF-16 units Windows "
                 "allows\n"));
  EXPECT_EQ(r.status, 2);
}

// Drive Q: of the prefix, for as long as a test needs it.
class DriveQ {
 public:
  explicit DriveQ(const std::string& folder)
      : link_(std::string(WINE_PREFIX) + "/dosdevices/q:") {
    std::filesystem::remove(link_);
    std::filesystem::create_directory_symlink(folder, link_);
  }
  ~DriveQ() { std::filesystem::remove(link_); }
  DriveQ(const DriveQ&) = delete;
  DriveQ& operator=(const DriveQ&) = delete;

 private:
  std::string link_;
};

// "Q:" is the current folder of drive Q:, which cmd keeps for each drive
// (as "dir Q:" takes it), and its names are shown as "Q:name"; with none
// kept, it is the root.
TEST(WindowsNames, ADriveWithoutASeparatorIsItsCurrentFolder) {
  temp_tree::Tree tree;
  tree.folder("sub");
  tree.file("sub/s.e", one_fault_at(3));
  tree.file("top.e", one_fault_at(4));
  const DriveQ drive(tree.root());
  const std::string exe = windows_path(OSKLET_FILES_EXE);
  Child child(wine({"cmd", "/c",
                    "cd /d Q:\\sub & cd /d Z:\\ & " + exe + " Q: Q:..\\top.e"}));
  Result r = child.communicate();
  EXPECT_EQ(r.out, crlf("Q:s.e:2:3:double spaces\n"
                        "Q:..\\top.e:2:4:double spaces\n"));
  EXPECT_EQ(r.status, 1);
  r = run_windows({"Q:"});
  EXPECT_EQ(r.out, crlf("Q:sub\\s.e:2:3:double spaces\n"
                        "Q:top.e:2:4:double spaces\n"));
  EXPECT_EQ(r.status, 1);
}

// Wine gives a program whose output is a terminal a console, which shows
// UTF-16 text as the terminal's UTF-8. The bytes of a name written as
// they are would show as the console's code page (437) reads them. Wine's
// console shows each half of a surrogate pair on its own, so the names
// here stay below U+FFFF.
TEST(WindowsNames, AConsoleShowsEveryName) {
  temp_tree::Tree tree;
  const std::vector<std::string> files = {
      "\u00E9.e", "\u03A9mega.e", "\u041A\u043B\u0430\u0441\u0441.e",
      "\u65E5\u672C.e"};
  std::string expected;
  for (std::size_t i = 0; i < files.size(); ++i) {
    tree.file(files[i], one_fault_at(i + 3));
    expected += windows_path(tree.at(files[i])) + ":2:" +
                std::to_string(i + 3) + ":double spaces\n";
  }
  int master = -1;
  int slave = -1;
  // Wide enough for the longest line, which the console would wrap.
  winsize size{};
  size.ws_row = 50;
  size.ws_col = 400;
  ASSERT_LT(expected.find('\n'), std::size_t{400});
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &size), 0);
  termios raw;
  tcgetattr(slave, &raw);
  cfmakeraw(&raw);
  tcsetattr(slave, TCSANOW, &raw);
  Options options = wine({OSKLET_FILES_EXE, "-j", "2", windows_path(tree.root())});
  options.out = slave;
  Child child(options);
  close(slave);
  // Wine's console wraps what it shows in cursor controls.
  const std::regex controls("\x1b\\[[0-9;?]*[A-Za-z]");
  std::string seen;
  std::string raw_seen;
  while (std::regex_replace(raw_seen, controls, "").find(
             "\u65E5\u672C.e:2:6:double spaces\r\n") == std::string::npos) {
    const std::string more = subprocess::read_some(master, 10000);
    if (more.empty())
      break;
    raw_seen += more;
  }
  seen = std::regex_replace(raw_seen, controls, "");
  EXPECT_EQ(seen, crlf(expected));
  EXPECT_EQ(child.finish().status, 1);
  close(master);
}

// A console that takes virtual terminal sequences shows the lines in
// colours, as a terminal does; NO_COLOR and --color=never leave them plain,
// and the count ends the run on the console that is standard error. A
// pipe gets the plain lines and no count.
TEST(WindowsConsole, ShowsColorsAndTheCount) {
  temp_tree::Tree tree;
  tree.file("a.e", "class\tA\n  x\n");
  const std::string a = windows_path(tree.at("a.e"));
  const std::string plain = a + ":1:6:tab(s) not at the beginning of line\n" +
                            a + ":2:2:double spaces\n";
  const std::string colon = "\x1b[36m:\x1b[m";
  const std::string colors =
      "\x1b[35m" + a + "\x1b[m" + colon + "\x1b[32m1\x1b[m" + colon +
      "\x1b[32m6\x1b[m" + colon +
      "\x1b[31mtab(s) not at the beginning of line\x1b[m\n" + "\x1b[35m" + a +
      "\x1b[m" + colon + "\x1b[32m2\x1b[m" + colon + "\x1b[32m2\x1b[m" +
      colon + "\x1b[31mdouble spaces\x1b[m\n";
  const std::string count = "2 faults in 1 file; 1 file checked\n";
  struct Case {
    std::vector<std::string> options;
    const char* no_color;
    std::string shown;
  };
  const Case cases[] = {
      {{}, nullptr, colors + count},
      {{"--color=never"}, nullptr, plain + count},
      {{}, "1", plain + count},
      {{"--color=always"}, "1", colors + count},
  };
  // Wine's console wraps what it shows in cursor controls; the colours'
  // SGR sequences (ending in "m") stay.
  const std::regex controls("\x1b\\[[0-9;?]*[A-Za-ln-z]");
  for (const Case& c : cases) {
    if (c.no_color != nullptr)
      setenv("NO_COLOR", c.no_color, 1);
    else
      unsetenv("NO_COLOR");
    int master = -1;
    int slave = -1;
    winsize size{};
    size.ws_row = 50;
    size.ws_col = 400;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &size), 0);
    termios raw;
    tcgetattr(slave, &raw);
    cfmakeraw(&raw);
    tcsetattr(slave, TCSANOW, &raw);
    std::vector<std::string> argv = {OSKLET_FILES_EXE};
    argv.insert(argv.end(), c.options.begin(), c.options.end());
    argv.push_back(windows_path(tree.root()));
    Options options = wine(argv);
    options.out = slave;
    options.err = slave;
    Child child(options);
    close(slave);
    std::string raw_seen;
    while (std::regex_replace(raw_seen, controls, "").find("checked\r\n") ==
           std::string::npos) {
      const std::string more = subprocess::read_some(master, 10000);
      if (more.empty())
        break;
      raw_seen += more;
    }
    EXPECT_EQ(std::regex_replace(raw_seen, controls, ""), crlf(c.shown))
        << testing::PrintToString(c.options);
    EXPECT_EQ(child.finish().status, 1);
    close(master);
  }
  unsetenv("NO_COLOR");
  Result r = run_windows({windows_path(tree.root())});
  EXPECT_EQ(r.out, crlf(plain));
  EXPECT_EQ(r.err, "");
  r = run_windows({"--color=always", windows_path(tree.root())});
  EXPECT_EQ(r.out, crlf(colors));
}

}  // namespace
