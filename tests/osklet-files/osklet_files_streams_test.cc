// osklet-files end to end at its standard streams: started with them
// closed, standard input named more than once, a Ctrl-Z in it, output to
// the null device, and many jobs for few files.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/osklet-files/tool_runs.h"
#include "tests/support/sanitizers.h"
#include "tests/support/subprocess.h"
#include "tests/support/temp_tree.h"
#include "tests/support/terminal.h"

namespace {

using subprocess::Child;
using subprocess::Options;
using subprocess::Result;
using temp_tree::Tree;
using tool_runs::run_files;

const std::string kFaulty = "class\tA\n  x\n";
std::string faults_of(const std::string& name) {
  return name + ":1:6:tab(s) not at the beginning of line\n" + name +
         ":2:2:double spaces\n";
}

// "f7.e" for 7.
std::string numbered(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "f%d.e", i);
  return name;
}

// A field of /proc/PID/status, such as "Threads" or "VmRSS".
long status_field(pid_t pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field + ":", 0) == 0)
      return std::stol(line.substr(field.size() + 1));
  return -1;
}

// Whether the process has `path` open.
bool holds_open(pid_t pid, const std::string& path) {
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  std::error_code error;
  for (const auto& fd : std::filesystem::directory_iterator(fds, error)) {
    std::error_code unread;
    if (std::filesystem::read_symlink(fd.path(), unread) == path)
      return true;
  }
  return false;
}

// With standard input closed, no file it opens takes descriptor 0: a "-"
// among 1,500 files says that the input is closed, and every file is
// checked. A list to be read from it cannot be read.
TEST(OskletFilesStreams, AClosedStandardInputIsToldAndTakesNoFile) {
  Tree tree;
  std::vector<std::string> arguments = {"osklet-files", "-"};
  std::string expected;
  for (int i = 0; i < 1500; ++i) {
    const std::string name = numbered(i);
    tree.file(name, kFaulty);
    arguments.push_back(tree.at(name));
    expected += faults_of(tree.at(name));
  }
  for (const char* jobs : {"1", "4"}) {
    std::vector<std::string> argv = arguments;
    argv.insert(argv.begin() + 1, {"-j", jobs});
    Child child(Options(argv, OSKLET_FILES_PATH, subprocess::kClosed));
    const Result r = child.finish();
    EXPECT_TRUE(r.out == expected) << "-j " << jobs;
    EXPECT_EQ(r.err, "osklet-files: -: Bad file descriptor\n");
    EXPECT_EQ(r.status, 2);
  }
  Child list(Options({"osklet-files", "--files0-from=-"}, OSKLET_FILES_PATH,
                     subprocess::kClosed));
  const Result r = list.finish();
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "osklet-files: cannot read the list of names on standard input: "
            "Bad file descriptor\n");
  EXPECT_EQ(r.status, 2);
}

// Closed standard output: output that cannot be written is a write error,
// told with status 2, as for a full disk; a run with nothing to write
// there has nothing to tell. Closed standard error: what would go there is
// lost, and the status still tells.
TEST(OskletFilesStreams, AClosedOutputIsAWriteErrorAndAClosedErrorLosesIt) {
  Tree tree;
  tree.file("a.e", kFaulty);
  tree.file("clean.e", "class A\n");
  const std::string write_error =
      "osklet-files: write error: Bad file descriptor\n";
  struct Case {
    std::vector<std::string> arguments;
    std::string err;
    int status;
  };
  const Case cases[] = {
      {{tree.at("a.e")}, write_error, 2},
      {{tree.at("a.e"), tree.at("none.e")}, write_error, 2},
      {{"--version"}, write_error, 2},
      {{tree.at("clean.e")}, "", 0},
#ifdef TOOLS_JSON
      {{"--format=gitlab", tree.at("clean.e")}, write_error, 2},
#endif
  };
  for (const Case& c : cases) {
    // In one thread: ThreadSanitizer takes workers that ended unjoined
    // before the process for leaks.
    std::vector<std::string> argv = {"osklet-files", "-j", "1"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    Child no_output(Options(argv, OSKLET_FILES_PATH, subprocess::kPipe,
                            subprocess::kClosed));
    const Result r = no_output.finish();
    EXPECT_EQ(r.err, c.err) << c.arguments.back();
    EXPECT_EQ(r.status, c.status) << c.arguments.back();
  }
  Child no_error(Options({"osklet-files", tree.at("a.e"), tree.at("none.e")},
                         OSKLET_FILES_PATH, subprocess::kPipe,
                         subprocess::kPipe, subprocess::kClosed));
  const Result r = no_error.finish();
  EXPECT_EQ(r.out, faults_of(tree.at("a.e")));
  EXPECT_EQ(r.status, 2);
}

// Standard input named twice is read once, whatever the workers: from a
// file, the second "-" finds its end. Two workers reading it at once would
// each take a part of it.
TEST(OskletFilesStreams, StandardInputNamedTwiceIsReadOnce) {
  std::string text;
  for (int i = 0; i < 100000; ++i)
    text += "\tx  y" + std::to_string(i) + "\tz\n";
  const std::string in = subprocess::temp_file("twice.e", text);
  tool_runs::OskletOutputs osklet;
  const std::string expected = osklet.of(text, "-");
  ASSERT_GT(expected.size(), 4000000u);
  for (const char* jobs : {"1", "2", "8"}) {
    const int fd = open(in.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    Child child(Options({"osklet-files", "-j", jobs, "-", "-", "-"},
                        OSKLET_FILES_PATH, fd));
    close(fd);
    const Result r = child.finish();
    EXPECT_TRUE(r.out == expected) << "-j " << jobs;
    EXPECT_EQ(r.status, 1);
  }
  unlink(in.c_str());
}

// Another name of standard input's pipe, or a FIFO named twice, reads it
// in its turn, after the first name: the output is the same at every -j.
// Read at once by two workers, the lines would be split between the names.
TEST(OskletFilesStreams, TwoNamesOfOnePipeReadItOneAfterTheOther) {
  std::string text;
  for (int i = 0; i < 100000; ++i)
    text += "\tx  y" + std::to_string(i) + "\tz\n";
  tool_runs::OskletOutputs osklet;
  for (const char* jobs : {"1", "2", "8"}) {
    const Result r = run_files({"-j", jobs, "-", "/dev/stdin"}, text);
    EXPECT_TRUE(r.out == osklet.of(text, "-")) << "-j " << jobs;
    EXPECT_EQ(r.status, 1);
  }

  // The writer writes the first text, waits until the run holds the FIFO
  // no longer, then writes the second for whoever opens it next.
  Tree tree;
  tree.fifo("fifo");
  const std::string fifo = tree.at("fifo");
  const std::string second = "a\tb\n";
  const std::string expected = osklet.of(text, fifo) + osklet.of(second, fifo);
  for (const char* jobs : {"1", "2", "8"}) {
    Child child(Options({"osklet-files", "-j", jobs, fifo, fifo},
                        OSKLET_FILES_PATH));
    const pid_t pid = child.pid();
    std::thread writer([&] {
      int fd = open(fifo.c_str(), O_WRONLY);
      ASSERT_GE(fd, 0);
      EXPECT_EQ(write(fd, text.data(), text.size()),
                static_cast<ssize_t>(text.size()));
      close(fd);
      subprocess::poll_until([&] { return !holds_open(pid, fifo); },
                             "the first name's end", std::chrono::seconds(60));
      fd = open(fifo.c_str(), O_WRONLY);
      ASSERT_GE(fd, 0);
      EXPECT_EQ(write(fd, second.data(), second.size()),
                static_cast<ssize_t>(second.size()));
      close(fd);
    });
    const Result r = tool_runs::finish_within(child, 120);
    // A run that read both names at once has ended without a reader for
    // the second text: one is given here.
    const int release = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    writer.join();
    close(release);
    EXPECT_TRUE(r.out == expected) << "-j " << jobs;
    EXPECT_EQ(r.status, 1);
  }
}

// A Ctrl-Z ends standard input for the whole run: a later "-" finds it
// ended, however much followed in the pipe, and the files between are
// checked as ever.
TEST(OskletFilesStreams, ACtrlZEndsStandardInputForTheWholeRun) {
  Tree tree;
  tree.file("between.e", kFaulty);
  std::string after;
  for (int i = 0; i < 20000; ++i)
    after += "p\tq\n";
  const std::string input = "a\tb\n\x1a" + after;
  for (const char* jobs : {"1", "3"}) {
    const Result r =
        run_files({"-j", jobs, "-", tree.at("between.e"), "-"}, input);
    EXPECT_EQ(r.out, "-:1:2:tab(s) not at the beginning of line\n" +
                         faults_of(tree.at("between.e")))
        << "-j " << jobs;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 1);
  }
}

// To the null device, as to a pipe or file, output leaves in blocks: tens
// of thousands of lines in a few writes. The run stops at a FIFO nobody
// opens, where its writes so far are counted.
TEST(OskletFilesStreams, OutputToTheNullDeviceLeavesInBlocks) {
  Tree tree;
  std::string text;
  for (int i = 0; i < 200; ++i)
    text += "a  b\tc\n";
  for (int i = 0; i < 100; ++i)
    tree.file(numbered(i), text);
  tree.fifo("never");
  const int null = open("/dev/null", O_WRONLY);
  ASSERT_GE(null, 0);
  Options options({"osklet-files", "-j", "1", tree.root(), tree.at("never")},
                  OSKLET_FILES_PATH);
  options.out = null;
  Child child(options);
  close(null);
  ASSERT_TRUE(subprocess::wait_until_asleep(child.pid()));
  std::ifstream io("/proc/" + std::to_string(child.pid()) + "/io");
  std::string field;
  long writes = -1;
  while (io >> field)
    if (field == "syscw:")
      io >> writes;
  // 40,000 lines of about 60 bytes.
  EXPECT_GE(writes, 0);
  EXPECT_LT(writes, 200);
  const int release = open(tree.at("never").c_str(), O_WRONLY);
  close(release);
  EXPECT_EQ(child.finish().status, 1);
}

// -j 1024 for three files starts a thread for each task there is to do,
// not 1,024, and takes no memory for the jobs it does not run: its peak
// resident set, seen when the three are written, on a terminal, and the
// run waits at a FIFO.
TEST(OskletFilesStreams, ManyJobsForFewFilesStartFewThreads) {
  TERMINAL_OR_SKIP();
  Tree tree;
  for (const char* name : {"a.e", "b.e", "c.e"})
    tree.file(name, kFaulty);
  tree.fifo("never");
  terminal::Terminal t;
  // Plain lines, which the wait below looks for.
  Options options({"osklet-files", "--color=never", "-j", "1024",
                   tree.at("a.e"), tree.at("b.e"), tree.at("c.e"),
                   tree.at("never")},
                  OSKLET_FILES_PATH, subprocess::kClosed);
  options.out = t.slave;
  Child child(options);
  t.close_slave();
  std::string shown;
  const std::string last = tree.at("c.e") + ":2:2:double spaces";
  subprocess::poll_until(
      [&] {
        shown += subprocess::read_some(t.master, 0);
        return shown.find(last) != std::string::npos;
      },
      "the lines of c.e");
  // The address space says little: the C library reserves tens of
  // megabytes for each thread's heap that it never touches.
  const long threads = status_field(child.pid(), "Threads");
  const long resident_kib = status_field(child.pid(), "VmHWM");
  EXPECT_GE(threads, 1);
  EXPECT_LE(threads, 5);
#if !defined(TOOLS_UNDER_ASAN) && !defined(TOOLS_UNDER_TSAN)
  EXPECT_LT(resident_kib, 64 * 1024);
#else
  (void)resident_kib;
#endif
  const int release = open(tree.at("never").c_str(), O_WRONLY);
  close(release);
  EXPECT_EQ(tool_runs::finish_within(child, 60).status, 1);
}

}  // namespace
