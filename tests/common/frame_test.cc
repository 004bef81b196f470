// The frame end to end, through a fixture program that writes a known
// stream: buffering into pipes and files, write failures, character
// devices, and the interrupt notice at random moments.

#include <fcntl.h>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <random>
#include <string>
#include <thread>

#include "tests/support/notice_check.h"
#include "tests/support/subprocess.h"

namespace {

using subprocess::Child;
using subprocess::Options;

// What the fixture writes: the numbers from 0, each followed by a space,
// every seventh by a LF; at least `bytes` of it.
std::string stream(std::size_t bytes) {
  std::string text;
  for (long i = 0; text.size() < bytes; ++i)
    text += std::to_string(i) + (i % 7 == 6 ? "\n" : " ");
  return text;
}

std::string stream_of(long count) {
  std::string text;
  for (long i = 0; i < count; ++i)
    text += std::to_string(i) + (i % 7 == 6 ? "\n" : " ");
  return text;
}

Options fixture(std::string mode, long count = 0) {
  return {{FRAME_FIXTURE_PATH, std::move(mode), std::to_string(count)}};
}

TEST(Frame, BufferedOutputReachesAPipeIntact) {
  const subprocess::Result r = subprocess::run(fixture("all", 200000).argv);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(r.out == stream_of(200000)) << "output differs";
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

// A terminal gets each piece at once; a pipe gets it when the run ends.
TEST(Frame, OnlyACharacterDeviceIsUnbuffered) {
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

struct Trials {
  int interrupted = 0;
  int inside_a_block = 0;
};

// Checks one interrupted run: the stream cut anywhere, then the notice.
void expect_prefix_and_notice(const subprocess::Result& r, int signal,
                              Trials& trials) {
  ASSERT_EQ(r.status, 1) << "signal " << signal << ", ended by signal "
                         << r.signal;
  EXPECT_EQ(r.err, "");
  const auto cut = notice_check::split(r.out);
  ASSERT_TRUE(cut.has_value()) << "no notice at the end";
  EXPECT_EQ(cut->signal, signal);
  EXPECT_TRUE(cut->before == stream(cut->before.size()).substr(
                                 0, cut->before.size()))
      << "output before the notice is not a prefix of the stream";
  ++trials.interrupted;
  if (cut->before.size() % 4096 != 0)
    ++trials.inside_a_block;
}

constexpr int kSignals[] = {SIGINT, SIGABRT, SIGTERM, SIGHUP, SIGQUIT};

TEST(Frame, InterruptIntoAPipeLeavesPrefixAndNotice) {
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  Trials trials;
  for (int trial = 0; trial < 40; ++trial) {
    const int signal = kSignals[trial % 5];
    Child child(fixture("all"));
    std::string so_far;
    if (trial % 2 == 0) {
      // Stop reading at a random point, so that the fixture is held up in
      // a write, and interrupt it there.
      const std::size_t stop = random() % 300000 + 1;
      while (so_far.size() < stop)
        so_far += subprocess::read_some(child.out(), 1000);
      kill(child.pid(), signal);
      expect_prefix_and_notice(child.finish(so_far), signal, trials);
    } else {
      // Keep reading, and interrupt it at a random moment of its run.
      std::atomic<bool> started = false;
      std::thread reader([&] {
        for (;;) {
          const std::string more = subprocess::read_some(child.out(), 5000);
          if (more.empty())
            return;
          so_far += more;
          started = true;
        }
      });
      while (!started)
        std::this_thread::yield();
      std::this_thread::sleep_for(
          std::chrono::microseconds(random() % 3000));
      kill(child.pid(), signal);
      reader.join();
      expect_prefix_and_notice(child.finish(so_far), signal, trials);
    }
  }
  EXPECT_EQ(trials.interrupted, 40);
  EXPECT_GT(trials.inside_a_block, 0);
}

TEST(Frame, InterruptIntoAFileLeavesPrefixAndNotice) {
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  const std::string path = subprocess::temp_file("interrupted-file", "");
  Trials trials;
  for (int trial = 0; trial < 20; ++trial) {
    const int signal = kSignals[trial % 5];
    const int fd = open(path.c_str(), O_WRONLY | O_TRUNC);
    ASSERT_GE(fd, 0);
    Options options = fixture("all", 5000000);
    options.out = fd;
    Child child(options);
    close(fd);
    struct stat st{};
    while (stat(path.c_str(), &st) == 0 && st.st_size == 0)
      std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 5000));
    kill(child.pid(), signal);
    subprocess::Result r = child.finish();
    r.out = subprocess::read_file(path);
    expect_prefix_and_notice(r, signal, trials);
  }
  EXPECT_GT(trials.inside_a_block, 0);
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
    EXPECT_EQ(cut->before, stream_of(100));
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
