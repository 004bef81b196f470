// osklet.exe end to end under Wine: files and pipes on standard input, CR
// LF output, the usage line, read errors, and Ctrl-C as its only handled
// console control event.

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "tests/windows/wine_support.h"
#include "tests/windows/wine_waits.h"

namespace {

using subprocess::Child;
using subprocess::Options;
using subprocess::Result;
using wine_support::crlf;
using wine_support::run_raw;
using wine_support::run_silent;
using wine_support::split_notice;
using wine_support::wine;
using wine_support::with_control_event;
using wine_waits::wait_until_reading;

// A source with every kind of fault, in CR LF and LF.
const std::string kSource =
    "class\tFOO\r\n"
    "\tfeature  x\n"
    "    y := 1  --  aligned  comment\r\n"
    "\t\tz\t\t-- tab\there\n"
    "\"--\"  ok\n"
    "end";
const std::string kDiagnostics = crlf(
    "-:1:6:tab(s) not at the beginning of line\n"
    "-:2:10:double spaces\n"
    "-:3:2:double spaces\n"
    "-:3:3:double spaces\n"
    "-:3:4:double spaces\n"
    "-:3:12:double spaces\n"
    "-:4:4:tab(s) not at the beginning of line\n"
    "-:4:12:tab(s) not at the beginning of line\n");

TEST(WindowsOsklet, ChecksAFileOnStandardInput) {
  const std::string path = subprocess::temp_file("source.e", kSource);
  const int fd = open(path.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  Options options = wine({OSKLET_EXE});
  options.in = fd;
  Child child(options);
  close(fd);
  const Result r = child.finish();
  unlink(path.c_str());
  EXPECT_EQ(r.out, kDiagnostics);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

// Pieces this small split CR LF pairs between two reads: each is written
// once osklet waits for more, so that every read takes one piece.
TEST(WindowsOsklet, ChecksAPipeFedInSmallPieces) {
  for (std::size_t piece : {1, 3}) {
    Child child(wine({OSKLET_EXE}));
    for (std::size_t at = 0; at < kSource.size(); at += piece) {
      const std::string part = kSource.substr(at, piece);
      ASSERT_EQ(write(child.in(), part.data(), part.size()),
                static_cast<ssize_t>(part.size()));
      wait_until_reading(child.in());
    }
    child.close_in();
    const Result r = child.finish();
    EXPECT_EQ(r.out, kDiagnostics) << "pieces of " << piece;
    EXPECT_EQ(r.status, 0);
  }
}

TEST(WindowsOsklet, HandlesTheEndsOfInput) {
  struct Case {
    std::string input, output;
  };
  const Case cases[] = {
      {"", ""},
      {"a\r\nb\tb\x1A" "x\tc\n", "-:2:2:tab(s) not at the beginning of line\n"},
      {"x\n\x1A" "a\tb\n", ""},
      {"a\r\r\n \r  b\r", "-:2:4:double spaces\n"},
      {std::string(100000, 'x') + "\r\n  y", "-:2:2:double spaces\n"},
  };
  for (const Case& c : cases) {
    Child child(wine({OSKLET_EXE}));
    const Result r = child.communicate(c.input);
    EXPECT_EQ(r.out, crlf(c.output));
    EXPECT_EQ(r.status, 0);
  }
}

TEST(WindowsOsklet, AnyArgumentGivesTheUsageLineWithoutReading) {
  for (std::string argument : {"file.e", "-", ""}) {
    const Result r = run_silent({OSKLET_EXE, argument});
    EXPECT_EQ(r.out, crlf("usage: osklet <in\n")) << argument;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
  }
  EXPECT_EQ(run_raw(OSKLET_EXE, "osklet \"\"").out,
            crlf("usage: osklet <in\n"));
}

TEST(WindowsOsklet, AReadErrorIsReportedWithStatusTwo) {
  const int directory = open(".", O_RDONLY | O_DIRECTORY);
  ASSERT_GE(directory, 0);
  Options options = wine({OSKLET_EXE});
  options.in = directory;
  Child child(options);
  close(directory);
  const Result r = child.finish();
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err.rfind("osklet: cannot read standard input: ", 0), 0u)
      << r.err;
  EXPECT_GT(r.err.size(), 38u);
  EXPECT_EQ(r.err.substr(r.err.size() - 2), "\r\n");
  EXPECT_EQ(r.status, 2);
}

// A reader that leaves early ends the run at its next write: status 0,
// nothing on stderr, and the rest of the input is never read.
TEST(WindowsOsklet, AReaderThatLeavesEarlyEndsTheRun) {
  std::string big;
  for (int i = 0; i < 100000; ++i)
    big += "a  b\n";
  const std::string path = subprocess::temp_file("big.e", big);
  const int in = open(path.c_str(), O_RDONLY);
  ASSERT_GE(in, 0);
  int pipe_fds[2];
  ASSERT_EQ(pipe2(pipe_fds, O_CLOEXEC), 0);
  Options options = wine({OSKLET_EXE});
  options.in = in;
  options.out = pipe_fds[1];
  Child child(options);
  close(pipe_fds[1]);
  EXPECT_EQ(subprocess::read_some(pipe_fds[0], 20000).rfind("-:1:3:", 0), 0u);
  close(pipe_fds[0]);
  subprocess::wait_until_ended(child.pid());
  const Result r = child.finish();
  // osklet's stdin shares the file offset of `in`: how far it read.
  const off_t read_to = lseek(in, 0, SEEK_CUR);
  close(in);
  unlink(path.c_str());
  EXPECT_LT(read_to, static_cast<off_t>(big.size()) / 4);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
}

// osklet has found faults and waits for more input: Ctrl-C writes out what
// it found before the notice; any other event ends it without either.
TEST(WindowsOsklet, AnswersCtrlCOnlyAndLeavesTheOtherEventsTheirDefault) {
  const std::string feed = "a  b\n\tx\ty\n";
  const std::string found = crlf(
      "-:1:3:double spaces\n-:2:3:tab(s) not at the beginning of line\n");
  {
    const Result r = with_control_event(0, {OSKLET_EXE}, feed);
    EXPECT_EQ(r.status, 1);
    const auto cut = split_notice(r.out);
    ASSERT_TRUE(cut.has_value()) << r.out;
    EXPECT_EQ(cut->signal, 2);
    EXPECT_EQ(cut->before, found);
  }
  for (int event : {1, 2}) {
    const Result r = with_control_event(event, {OSKLET_EXE}, feed);
    EXPECT_NE(r.status, 1) << "event " << event;
    EXPECT_EQ(r.out, "") << "event " << event;
  }
}

TEST(WindowsOsklet, CtrlCWhileWaitingForInput) {
  Child child(wine({OSKLET_EXE}));
  const std::string part = "a  b\n";
  ASSERT_EQ(write(child.in(), part.data(), part.size()), 5);
  // Once it has dealt with the line and waits for more, it has its handler.
  kill(wait_until_reading(child.in()), SIGINT);
  const Result r = child.finish();
  EXPECT_EQ(r.status, 1);
  const auto cut = split_notice(r.out);
  ASSERT_TRUE(cut.has_value()) << r.out;
  EXPECT_EQ(cut->signal, 2);
  EXPECT_EQ(cut->before, crlf("-:1:3:double spaces\n"));
}

}  // namespace
