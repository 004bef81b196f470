// The frame end to end, through a fixture program that writes a known
// stream: buffering into pipes and files, write failures, character
// devices, and the interrupt notice at random moments.

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <random>
#include <string>

#include "tests/support/expected_text.h"
#include "tests/support/interrupt_trials.h"
#include "tests/support/notice_check.h"
#include "tests/support/subprocess.h"
#include "tests/support/terminal.h"

namespace {

using subprocess::Child;
using subprocess::Options;

using expected_text::fixture_stream;

Options fixture(std::string mode, long count = 0) {
  return {{FRAME_FIXTURE_PATH, std::move(mode), std::to_string(count)}};
}

TEST(Frame, BufferedOutputReachesAPipeIntact) {
  const subprocess::Result r = subprocess::run(fixture("all", 200000).argv);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(r.out == fixture_stream(200000)) << "output differs";
}

TEST(Frame, WriteFailuresAreSilentAndLeaveStatusZero) {
  int reader_gone[2];
  ASSERT_EQ(pipe(reader_gone), 0);
  close(reader_gone[0]);
  const int full = open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  for (int out : {full, reader_gone[1], subprocess::kClosed}) {
    Options options = fixture("all", 100000);
    options.out = out;
    Child child(options);
    const subprocess::Result r = child.communicate();
    EXPECT_EQ(r.status, 0) << "stdout " << out;
    EXPECT_EQ(r.err, "") << "stdout " << out;
  }
  close(full);
  close(reader_gone[1]);
}

// A reader that is gone ends a run that would write forever: at once,
// silently, with status 0.
TEST(Frame, AReaderThatIsGoneEndsTheRun) {
  int pipe_fds[2];
  ASSERT_EQ(pipe2(pipe_fds, O_CLOEXEC), 0);
  Options options = fixture("all", 0);
  options.out = pipe_fds[1];
  Child child(options);
  close(pipe_fds[1]);
  ASSERT_NE(subprocess::read_some(pipe_fds[0], 5000), "");
  close(pipe_fds[0]);
  subprocess::wait_until_ended(child.pid());
  const subprocess::Result r = child.finish();
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
}

// A terminal gets each piece at once; a pipe gets it when the run ends.
TEST(Frame, OnlyACharacterDeviceIsUnbuffered) {
  TERMINAL_OR_SKIP();
  int master = -1;
  int slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  termios raw;
  tcgetattr(slave, &raw);
  cfmakeraw(&raw);
  tcsetattr(slave, TCSANOW, &raw);
  {
    Options options = fixture("prompt");
    options.out = slave;
    Child child(options);
    std::string seen;
    for (int i = 0; i < 50 && seen.size() < 6; ++i)
      seen += subprocess::read_some(master, 100);
    EXPECT_EQ(seen, "ready\n");
    child.close_in();
    EXPECT_EQ(child.finish().status, 0);
  }
  close(slave);
  close(master);

  Child child(fixture("prompt"));
  EXPECT_EQ(subprocess::read_some(child.out(), 300), "");
  child.close_in();
  EXPECT_EQ(child.finish().out, "ready\n");
}

constexpr int kSignals[] = {SIGINT, SIGABRT, SIGTERM, SIGHUP, SIGQUIT};

// Each piece the fixture writes is one output operation, so a notice may
// only follow a whole piece.
bool after_a_whole_piece(std::string_view before) {
  return before.empty() || before.back() == ' ' || before.back() == '\n';
}

// Runs trials until `wanted` were interrupted, each with one of the five
// signals of Interrupts::all, and checks every one.
template <typename RunOne>
void run_trials(int wanted, RunOne run_one) {
  const unsigned seed = interrupt_trials::seed();
  SCOPED_TRACE("INTERRUPT_SEED=" + std::to_string(seed));
  std::mt19937 random(seed);
  constexpr long kCount = 2000000;
  const std::string full = fixture_stream(kCount);
  interrupt_trials::Tally tally;
  for (int attempt = 0; tally.interrupted < wanted && attempt < 2 * wanted;
       ++attempt) {
    const int signal = kSignals[random() % 5];
    const interrupt_trials::Trial trial =
        run_one(fixture("all", kCount), signal, random, attempt);
    const std::string fault =
        interrupt_trials::check(trial, full, tally, after_a_whole_piece);
    if (!fault.empty() && tally.faulty <= 5)
      ADD_FAILURE() << "trial " << attempt << ": " << fault;
  }
  std::printf("%s\n", interrupt_trials::summary(tally).c_str());
  EXPECT_EQ(tally.faulty, 0);
  EXPECT_GE(tally.interrupted, wanted);
  EXPECT_GT(tally.inside_a_block, 0)
      << "no cut showed the buffered bytes being written out";
}

// Half the trials keep reading and interrupt the fixture at a random
// moment of its run; half stop reading at a random point, so that it is
// held up in a write, and interrupt it there.
TEST(Frame, InterruptIntoAPipeLeavesPrefixAndNotice) {
  run_trials(160, [](const Options& tool, int signal, std::mt19937& random,
                     int attempt) {
    if (attempt % 2 == 0)
      return interrupt_trials::steady_pipe(
          tool, signal, std::chrono::microseconds(random() % 3000));
    return interrupt_trials::stopped_pipe(tool, signal,
                                          random() % (4u << 20) + 1);
  });
}

TEST(Frame, InterruptIntoAFileLeavesPrefixAndNotice) {
  const std::string path = subprocess::temp_file("interrupted-file", "");
  run_trials(60, [&](const Options& tool, int signal, std::mt19937& random,
                     int) {
    return interrupt_trials::into_file(
        tool, signal, std::chrono::microseconds(random() % 5000), path);
  });
  unlink(path.c_str());
}

// A signal raised by the program itself, between two output operations:
// everything written comes out before the notice; an unhandled one loses
// what is buffered.
TEST(Frame, RaisedSignalsFollowWhatWasWritten) {
  struct Case {
    std::string mode;
    int signal;
    bool handled;
  };
  const Case cases[] = {{"all", SIGABRT, true}, {"all", SIGTERM, true},
                        {"some", SIGABRT, true}, {"some", SIGTERM, false}};
  for (const Case& c : cases) {
    Options options = fixture(c.mode, 100);
    options.argv.push_back(std::to_string(c.signal));
    Child child(options);
    const subprocess::Result r = child.communicate();
    if (!c.handled) {
      EXPECT_EQ(r.signal, c.signal);
      EXPECT_EQ(r.out, "");
      continue;
    }
    EXPECT_EQ(r.status, 1) << c.mode << " " << c.signal;
    const auto cut = notice_check::split(r.out);
    ASSERT_TRUE(cut.has_value()) << c.mode << " " << c.signal;
    EXPECT_EQ(cut->signal, c.signal);
    EXPECT_EQ(cut->before, fixture_stream(100));
  }
}

TEST(Frame, UnhandledSignalsKeepTheirDefaultAction) {
  for (int signal : {SIGTERM, SIGHUP, SIGQUIT}) {
    Child child(fixture("some"));
    const std::string start = subprocess::read_some(child.out(), 5000);
    ASSERT_FALSE(start.empty());
    kill(child.pid(), signal);
    const subprocess::Result r = child.finish(start);
    EXPECT_EQ(r.signal, signal);
    EXPECT_EQ(r.out.find("Received signal"), std::string::npos);
  }
  Child child(fixture("some"));
  const std::string start = subprocess::read_some(child.out(), 5000);
  kill(child.pid(), SIGINT);
  const subprocess::Result r = child.finish(start);
  EXPECT_EQ(r.status, 1);
  ASSERT_TRUE(notice_check::split(r.out).has_value());
}

}  // namespace
