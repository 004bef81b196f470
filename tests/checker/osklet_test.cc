// osklet end to end: the real binary reading files and pipes, its usage
// path, read errors and signals.

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/notice_check.h"
#include "tests/support/reference_check.h"
#include "tests/support/subprocess.h"

namespace {

using subprocess::Child;
using subprocess::Options;

// A source with every kind of fault, in CR LF and LF, and the diagnostics
// it must give.
const std::string kSource =
    "class\tFOO\r\n"                      // 1: tab after text
    "\tfeature  x\n"                      // 2: double space at 10
    "    y := 1  --  aligned  comment\r\n"  // 3: 2 3 4, 12
    "\t\tz\t\t-- tab\there\n"             // 4: tabs at 4 and 13
    "\"--\"  ok\n"                        // 5: none, a comment began
    "end";                                // 6: no LF at the end
const std::string kDiagnostics =
    "-:1:6:tab(s) not at the beginning of line\n"
    "-:2:10:double spaces\n"
    "-:3:2:double spaces\n"
    "-:3:3:double spaces\n"
    "-:3:4:double spaces\n"
    "-:3:12:double spaces\n"
    "-:4:4:tab(s) not at the beginning of line\n"
    "-:4:12:tab(s) not at the beginning of line\n";

subprocess::Result osklet_with_stdin(int fd) {
  Child child({{"osklet"}, OSKLET_PATH, fd});
  return child.finish();
}

TEST(Osklet, ChecksAFileOnStandardInput) {
  const std::string path = subprocess::temp_file("source.e", kSource);
  const int fd = open(path.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  const subprocess::Result r = osklet_with_stdin(fd);
  close(fd);
  unlink(path.c_str());
  EXPECT_EQ(r.out, kDiagnostics);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

TEST(Osklet, ChecksAPipeFedInSmallPieces) {
  for (std::size_t piece : {1, 2, 3, 7}) {
    Child child({{"osklet"}, OSKLET_PATH});
    for (std::size_t at = 0; at < kSource.size(); at += piece) {
      const std::string part = kSource.substr(at, piece);
      ASSERT_EQ(write(child.in(), part.data(), part.size()),
                static_cast<ssize_t>(part.size()));
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    child.close_in();
    const subprocess::Result r = child.finish();
    EXPECT_EQ(r.out, kDiagnostics) << "pieces of " << piece;
    EXPECT_EQ(r.status, 0);
  }
}

// Many blocks of source, mostly quiet, faults and CR LF pairs falling on
// block ends, read from a file in real 4096-byte reads: exactly the
// diagnostics of a plain byte walk.
TEST(Osklet, AgreesWithAByteWalkOverManyBlocks) {
  std::mt19937 random(99);
  const std::string lines[] = {
      "\t\tparent.show (x)\n", "\tfeature -- access\n", "\n",
      "\t\t\t-- a comment  with two spaces\n", "    y := 1\r\n",
      "\tx := y  -- aligned\n", "\t\tz\t-- tab before\n", "end\r\n",
      "a -- b\t\tc  d\n", "\t\t\tcreate list.make (\"--\")  \n"};
  std::string source;
  while (source.size() < 300000) {
    const std::size_t pick = random() % 40;
    source += lines[pick < 30 ? pick % 3 : pick % 10];
    if (random() % 500 == 0) {
      // A CR LF pair split by the end of a block.
      source.resize(source.size() / 4096 * 4096 + 4095, 'x');
      source += "\r\n";
    }
  }
  const std::string path = subprocess::temp_file("blocks.e", source);
  const int fd = open(path.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  const subprocess::Result r = osklet_with_stdin(fd);
  close(fd);
  unlink(path.c_str());
  EXPECT_EQ(r.out, reference_check::file_diagnostics(source));
  EXPECT_EQ(r.status, 0);
}

TEST(Osklet, HandlesTheEndsOfInput) {
  struct Case {
    std::string input, output;
  };
  const Case cases[] = {
      {"", ""},
      {"\n\n\n", ""},
      {"a\r\nb\tb\x1A" "x\tc\n", "-:2:2:tab(s) not at the beginning of line\n"},
      {"x\n\x1A" "a\tb\n", ""},
      {"a\r", ""},
      {std::string(100000, 'x') + "\n  y",
       "-:2:2:double spaces\n"},
  };
  for (const Case& c : cases) {
    const subprocess::Result r = subprocess::run({OSKLET_PATH}, c.input);
    EXPECT_EQ(r.out, c.output);
    EXPECT_EQ(r.status, 0);
  }
}

TEST(Osklet, AnyArgumentGivesTheUsageLineWithoutReading) {
  for (std::vector<std::string> argv :
       {std::vector<std::string>{"osklet", ""}, {"osklet", "file.e"},
        {"other-name", "-", "x"}}) {
    // stdin stays open and silent: osklet must not wait on it
    Child child({argv, OSKLET_PATH});
    const subprocess::Result r = child.finish();
    EXPECT_EQ(r.out, "usage: osklet <in\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
  }
}

TEST(Osklet, AReadErrorIsReportedWithStatusTwo) {
  struct Case {
    int in;
    std::string message;
  };
  const int directory = open(".", O_RDONLY | O_DIRECTORY);
  ASSERT_GE(directory, 0);
  const Case cases[] = {
      {subprocess::kClosed,
       "osklet: cannot read standard input: Bad file descriptor\n"},
      {directory, "osklet: cannot read standard input: Is a directory\n"},
  };
  for (const Case& c : cases) {
    const subprocess::Result r = osklet_with_stdin(c.in);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.message);
    EXPECT_EQ(r.status, 2);
  }
  close(directory);
}

// A line of double spaces: a diagnostic for nearly every byte.
std::string heavy_input(int lines) {
  std::string text;
  for (int i = 0; i < lines; ++i)
    text += "  x\t\ty  z" + std::string(200, ' ') + "\n";
  return text;
}

TEST(Osklet, AnInterruptWhileWritingLeavesPrefixAndNotice) {
  const std::string input = heavy_input(20000);
  const std::string full = subprocess::run({OSKLET_PATH}, input).out;
  ASSERT_GT(full.size(), 10u << 20);
  for (int signal : {SIGINT, SIGABRT}) {
    for (int trial = 0; trial < 4; ++trial) {
      const std::string path = subprocess::temp_file("heavy.e", input);
      const int fd = open(path.c_str(), O_RDONLY);
      Child child({{"osklet"}, OSKLET_PATH, fd});
      close(fd);
      std::string start;
      while (start.size() < 100000u * (trial + 1))
        start += subprocess::read_some(child.out(), 5000);
      kill(child.pid(), signal);
      const subprocess::Result r = child.finish(start);
      unlink(path.c_str());
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err, "");
      const auto cut = notice_check::split(r.out);
      ASSERT_TRUE(cut.has_value());
      EXPECT_EQ(cut->signal, signal);
      EXPECT_TRUE(full.compare(0, cut->before.size(), cut->before) == 0)
          << "not a prefix";
    }
  }
}

TEST(Osklet, TerminationAndHangUpKeepTheirDefaultAction) {
  for (int signal : {SIGTERM, SIGHUP}) {
    Child child({{"osklet"}, OSKLET_PATH});
    const std::string part = "a  b\n";
    ASSERT_EQ(write(child.in(), part.data(), part.size()), 5);
    // It holds the line's diagnostic and waits for more.
    ASSERT_TRUE(subprocess::wait_until_asleep(child.pid()));
    kill(child.pid(), signal);
    const subprocess::Result r = child.finish();
    EXPECT_EQ(r.signal, signal);
    EXPECT_EQ(r.out, "");  // the buffered diagnostic dies with it
  }
}

TEST(Osklet, WriteFailuresLeaveStatusZero) {
  const int full = open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  for (int out : {full, subprocess::kClosed}) {
    Options options{{"osklet"}, OSKLET_PATH};
    options.out = out;
    Child child(options);
    const subprocess::Result r = child.communicate(heavy_input(100));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
  }
  close(full);
}

}  // namespace
