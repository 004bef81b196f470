// osklet-files at a terminal: colours in the lines when standard output is
// one, the count on standard error when that is one, and --quiet. The
// real binary on a pty, its other streams on pipes.

#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "tests/osklet-files/tool_runs.h"
#include "tests/support/subprocess.h"
#include "tests/support/temp_tree.h"
#include "tests/support/terminal.h"

namespace {

using subprocess::Child;
using subprocess::Options;
using subprocess::Result;
using temp_tree::Tree;

// An environment variable set or unset for one scope.
class Environment {
 public:
  Environment(const char* name, const char* value) : name_(name) {
    if (const char* was = std::getenv(name))
      before_ = was;
    if (value != nullptr)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~Environment() {
    if (before_)
      setenv(name_, before_->c_str(), 1);
    else
      unsetenv(name_);
  }
  Environment(const Environment&) = delete;
  Environment& operator=(const Environment&) = delete;

 private:
  const char* name_;
  std::optional<std::string> before_;
};

enum class Stream { pipe, terminal };

struct Shown {
  std::string out;
  std::string err;
  int status = -1;
};

// Runs osklet-files with standard output and standard error each on a
// pipe or on one pty, raw, so that its bytes come as written; reads the
// pty to its end, when the program has ended and closed it.
Shown run_at(std::vector<std::string> arguments, Stream out, Stream err) {
  terminal::Terminal t;
  termios raw;
  tcgetattr(t.slave, &raw);
  cfmakeraw(&raw);
  tcsetattr(t.slave, TCSANOW, &raw);
  arguments.insert(arguments.begin(), "osklet-files");
  Options options(arguments, OSKLET_FILES_PATH, subprocess::kClosed);
  if (out == Stream::terminal)
    options.out = t.slave;
  if (err == Stream::terminal)
    options.err = t.slave;
  Child child(options);
  t.close_slave();
  std::string shown;
  // The end of what the slave shows is a read that fails; the program has
  // ended by then.
  if (out == Stream::terminal || err == Stream::terminal)
    for (std::string more; !(more = subprocess::read_some(t.master, 60000))
                                 .empty();)
      shown += more;
  const Result r = tool_runs::finish_within(child, 60);
  Shown run;
  run.status = r.status;
  run.out = out == Stream::terminal ? shown : r.out;
  run.err = err == Stream::terminal ? shown : r.err;
  return run;
}

std::string without_colors(const std::string& text) {
  static const std::regex sgr("\x1b\\[[0-9;]*m");
  return std::regex_replace(text, sgr, "");
}

// The colours of one line of a.e below, as the lines are written.
std::string colored(const std::string& name, const std::string& line,
                    const std::string& column, const std::string& message) {
  const std::string colon = "\x1b[36m:\x1b[m";
  return "\x1b[35m" + name + "\x1b[m" + colon + "\x1b[32m" + line + "\x1b[m" +
         colon + "\x1b[32m" + column + "\x1b[m" + colon + "\x1b[31m" +
         message + "\x1b[m\n";
}

struct Fixture {
  Fixture() {
    tree.folder("d");
    tree.file("d/a.e", "class\tA\n  x\n");
    tree.file("d/b.e", "class B\n");
  }
  Tree tree;
  std::string a() const { return tree.at("d/a.e"); }
  std::string plain() const {
    return a() + ":1:6:tab(s) not at the beginning of line\n" + a() +
           ":2:2:double spaces\n";
  }
};

TEST(OskletFilesTerminal, ColorsTheLinesOnlyWhereAskedOrAtATerminal) {
  TERMINAL_OR_SKIP();
  Fixture f;
  const std::string colors =
      colored(f.a(), "1", "6", "tab(s) not at the beginning of line") +
      colored(f.a(), "2", "2", "double spaces");
  struct Case {
    std::vector<std::string> options;
    const char* no_color;
    const char* term;
    Stream out;
    bool colored;
  };
  const Case cases[] = {
      {{}, nullptr, "xterm", Stream::terminal, true},
      {{}, nullptr, nullptr, Stream::terminal, true},
      {{"--color=auto"}, "", "xterm", Stream::terminal, true},
      {{}, "1", "xterm", Stream::terminal, false},
      {{}, nullptr, "dumb", Stream::terminal, false},
      {{"--color=never"}, nullptr, "xterm", Stream::terminal, false},
      {{"--color=always"}, "1", "dumb", Stream::terminal, true},
      // A pipe gets today's bytes, unless colours are asked for.
      {{}, nullptr, "xterm", Stream::pipe, false},
      {{"--color", "always"}, nullptr, "xterm", Stream::pipe, true},
      {{"--color=always", "--color=auto"}, nullptr, "xterm", Stream::pipe,
       false},
  };
  for (const Case& c : cases) {
    const Environment no_color("NO_COLOR", c.no_color);
    const Environment term("TERM", c.term);
    std::vector<std::string> arguments = c.options;
    arguments.push_back(f.tree.at("d"));
    const Shown r = run_at(arguments, c.out, Stream::pipe);
    const std::string where = testing::PrintToString(c.options) + " " +
                              (c.no_color ? c.no_color : "-") + " " +
                              (c.term ? c.term : "-");
    EXPECT_EQ(r.out, c.colored ? colors : f.plain()) << where;
    EXPECT_EQ(r.err, "") << where;
    EXPECT_EQ(r.status, 1) << where;
  }
}

// Colours change no byte of the text, in the order of the walk, at any
// number of workers: many files, many lines held ahead of their turn.
TEST(OskletFilesTerminal, ColoredLinesAreOskletsLinesInColors) {
  Tree tree;
  std::mt19937 random(26);
  tool_runs::OskletOutputs osklet;
  std::string expected;
  for (int i = 0; i < 60; ++i) {
    std::string name = std::to_string(100 + i);
    name += ".e";
    std::string text;
    const std::size_t size = random() % 4 == 0 ? 20000 : random() % 300;
    for (std::size_t k = 0; k < size; ++k)
      text += "\t \n-xa"[random() % 6];
    tree.file(name, text);
    expected += osklet.of(text, tree.at(name));
  }
  for (const char* jobs : {"1", "4"}) {
    const Result r = tool_runs::run_files(
        {"-j", jobs, "--color=always", tree.root()});
    EXPECT_EQ(without_colors(r.out), expected) << jobs;
    EXPECT_NE(r.out, expected);
    EXPECT_EQ(r.status, expected.empty() ? 0 : 1);
  }
}

TEST(OskletFilesTerminal, CountsAtTheEndWhereStandardErrorIsATerminal) {
  TERMINAL_OR_SKIP();
  Fixture f;
  const std::string missing = f.tree.at("none.e");
  struct Case {
    std::vector<std::string> arguments;
    Stream err;
    std::string err_text;
    int status;
  };
  const std::string no_such =
      "osklet-files: " + missing + ": No such file or directory\n";
  const Case cases[] = {
      {{f.tree.at("d")}, Stream::terminal,
       "2 faults in 1 file; 2 files checked\n", 1},
      {{f.tree.at("d/b.e")}, Stream::terminal, "no faults; 1 file checked\n",
       0},
      {{f.tree.at("d"), missing}, Stream::terminal,
       no_such + "2 faults in 1 file; 2 files checked; 1 could not be "
                 "checked\n",
       2},
      // Not at a terminal, and with --quiet, there is no count.
      {{f.tree.at("d")}, Stream::pipe, "", 1},
      {{"-q", f.tree.at("d")}, Stream::terminal, "", 1},
      {{"--quiet", f.tree.at("d/b.e")}, Stream::terminal, "", 0},
      {{"--quiet", f.tree.at("d"), missing}, Stream::terminal, no_such, 2},
  };
  for (const Case& c : cases) {
    const Shown r = run_at(c.arguments, Stream::pipe, c.err);
    const std::string where = testing::PrintToString(c.arguments);
    const bool quiet = c.arguments[0] == "-q" || c.arguments[0] == "--quiet";
    EXPECT_EQ(r.out, quiet || c.status == 0 ? "" : f.plain()) << where;
    EXPECT_EQ(r.err, c.err_text) << where;
    EXPECT_EQ(r.status, c.status) << where;
  }
}

// Faults that switches in the source turn off are not counted, and a
// file whose faults are all off is not a file with faults.
TEST(OskletFilesTerminal, CountsNoFaultSwitchedOff) {
  TERMINAL_OR_SKIP();
  Tree tree;
  tree.file("a.e", "a  b -- osklet: ignore-line\nc  d\n");
  tree.file("b.e", "-- osklet: off\na  b\n");
  const Shown r = run_at({tree.root()}, Stream::pipe, Stream::terminal);
  EXPECT_EQ(r.out, tree.at("a.e") + ":2:3:double spaces\n");
  EXPECT_EQ(r.err, "1 fault in 1 file; 2 files checked\n");
  EXPECT_EQ(r.status, 1);
}

// Quiet at a terminal too: neither lines nor count, and the status tells.
TEST(OskletFilesTerminal, QuietWritesNothingButErrors) {
  TERMINAL_OR_SKIP();
  Fixture f;
  const Shown r = run_at({"-q", "--color=always", f.tree.at("d")},
                       Stream::terminal, Stream::terminal);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.status, 1);
  const Result piped = tool_runs::run_files({"--quiet", f.tree.at("d")});
  EXPECT_EQ(piped.out, "");
  EXPECT_EQ(piped.err, "");
  EXPECT_EQ(piped.status, 1);
}

}  // namespace
