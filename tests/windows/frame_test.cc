// The Windows frame end to end under Wine, through frame_fixture.exe:
// buffering, write failures, a console, Ctrl-C at random moments of a
// write, every console control event and the C runtime's signals.

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <random>
#include <regex>
#include <string>

#include "tests/support/terminal.h"
#include "tests/windows/wine_support.h"
#include "tests/windows/wine_waits.h"

namespace {

using subprocess::Child;
using subprocess::Options;
using subprocess::Result;
using wine_support::expect_prefix_and_notice;
using wine_support::run_silent;
using wine_support::split_notice;
using wine_support::stream;
using wine_support::stream_of;
using wine_support::wine;
using wine_support::with_control_event;

TEST(WindowsFrame, BufferedOutputReachesAPipeIntact) {
  const Result r = run_silent({FRAME_FIXTURE_EXE, "all", "200000"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(r.out == stream_of(200000)) << "output differs";
}

TEST(WindowsFrame, WriteFailuresAreSilentAndLeaveStatusZero) {
  int reader_gone[2];
  ASSERT_EQ(pipe(reader_gone), 0);
  close(reader_gone[0]);
  const int full = open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  for (int out : {full, reader_gone[1]}) {
    Options options = wine({FRAME_FIXTURE_EXE, "all", "100000"});
    options.out = out;
    Child child(options);
    const Result r = child.communicate();
    EXPECT_EQ(r.status, 0) << "stdout " << out;
    EXPECT_EQ(r.err, "") << "stdout " << out;
  }
  close(full);
  close(reader_gone[1]);
}

// A reader that is gone ends a run that would write forever: at once,
// silently, with status 0.
TEST(WindowsFrame, AReaderThatIsGoneEndsTheRun) {
  int pipe_fds[2];
  ASSERT_EQ(pipe2(pipe_fds, O_CLOEXEC), 0);
  Options options = wine({FRAME_FIXTURE_EXE, "all", "0"});
  options.out = pipe_fds[1];
  Child child(options);
  close(pipe_fds[1]);
  ASSERT_NE(subprocess::read_some(pipe_fds[0], 20000), "");
  close(pipe_fds[0]);
  subprocess::wait_until_ended(child.pid());
  const Result r = child.finish();
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
}

// A console gets each piece at once; a pipe gets it when the run ends.
TEST(WindowsFrame, OnlyACharacterDeviceIsUnbuffered) {
  TERMINAL_OR_SKIP();
  int master = -1;
  int slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  termios raw;
  tcgetattr(slave, &raw);
  cfmakeraw(&raw);
  tcsetattr(slave, TCSANOW, &raw);
  {
    Options options = wine({FRAME_FIXTURE_EXE, "prompt"});
    options.out = slave;
    Child child(options);
    // Wine's console wraps what it shows in cursor controls.
    const std::regex controls("\x1b\\[[0-9;?]*[A-Za-z]");
    std::string seen;
    for (int i = 0; i < 100 && seen.find("ready") == std::string::npos; ++i)
      seen = std::regex_replace(seen + subprocess::read_some(master, 100),
                                controls, "");
    EXPECT_NE(seen.find("ready"), std::string::npos) << seen;
    child.close_in();
    EXPECT_EQ(child.finish().status, 0);
  }
  close(slave);
  close(master);

  // Once it waits for input it has made its line, and none of it has come.
  Child child(wine({FRAME_FIXTURE_EXE, "prompt"}));
  wine_waits::wait_until_reading(child.in());
  int unread = -1;
  EXPECT_EQ(ioctl(child.out(), FIONREAD, &unread), 0);
  EXPECT_EQ(unread, 0);
  child.close_in();
  EXPECT_EQ(child.finish().out, "ready\r\n");
}

// Wine turns a SIGINT into the Ctrl-C event, on a thread of its own that
// comes at any moment of a write.
TEST(WindowsFrame, CtrlCIntoAPipeLeavesPrefixAndNotice) {
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  int inside_a_block = 0;
  constexpr int kTrials = 12;
  for (int trial = 0; trial < kTrials; ++trial) {
    Child child(wine({FRAME_FIXTURE_EXE, "some", "0"}));
    std::string so_far;
    const std::size_t stop = random() % 300000 + 1;
    if (trial % 2 == 0) {
      // Held up in a write on a full pipe.
      while (so_far.size() < stop)
        so_far += subprocess::read_some(child.out(), 5000);
    } else {
      // Still writing while we read on.
      while (so_far.size() < stop)
        so_far += subprocess::read_some(child.out(), 5000);
      for (int i = static_cast<int>(random() % 20); i > 0; --i)
        so_far += subprocess::read_some(child.out(), 5000);
    }
    kill(child.pid(), SIGINT);
    const Result r = child.finish(so_far);
    expect_prefix_and_notice(r, stream(r.out.size()), 2);
    if (const auto cut = split_notice(r.out))
      inside_a_block += cut->before.size() % 4096 != 0;
  }
  EXPECT_GT(inside_a_block, 0);
}

// Ctrl-C while held up in a write, then the reader gone (`osklet < big |
// more`, Ctrl-C, q): the event came first, so the status is 1, though the
// notice has nowhere to go.
TEST(WindowsFrame, CtrlCThenTheReaderGoneEndsWithStatusOne) {
  const Result r = with_control_event(0, {FRAME_FIXTURE_EXE, "some", "0"}, {},
                                      wine_support::Reader::leaves_then);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.status, 1);
}

TEST(WindowsFrame, EveryControlEventGivesItsSignalWhenAllAreHandled) {
  struct Case {
    int event;
    int signal;
  };
  // Ctrl-C; Ctrl-Break, close, log-off and shut-down.
  const Case cases[] = {{0, 2}, {1, 21}, {2, 21}, {5, 21}, {6, 21}};
  for (const Case& c : cases) {
    const Result r =
        with_control_event(c.event, {FRAME_FIXTURE_EXE, "all", "0"});
    expect_prefix_and_notice(r, stream(r.out.size()), c.signal);
  }
}

// Abort and termination come through the C runtime's signal.
TEST(WindowsFrame, RaisedSignalsFollowWhatWasWritten) {
  struct Case {
    std::string mode;
    int number;  // the C runtime's: abort 22, termination 15
    bool handled;
  };
  const Case cases[] = {{"all", 22, true},
                        {"all", 15, true},
                        {"some", 22, true},
                        {"some", 15, false}};
  for (const Case& c : cases) {
    const int number = c.number;
    const Result r = run_silent(
        {FRAME_FIXTURE_EXE, c.mode, "100", std::to_string(number)});
    if (!c.handled) {
      EXPECT_NE(r.status, 1);
      EXPECT_EQ(r.out, "");
      continue;
    }
    EXPECT_EQ(r.status, 1) << c.mode << " " << number;
    const auto cut = split_notice(r.out);
    ASSERT_TRUE(cut.has_value()) << c.mode << " " << number;
    EXPECT_EQ(cut->signal, number);
    EXPECT_EQ(cut->before, stream_of(100));
  }
}

}  // namespace
