// osklet interrupted by Ctrl-C or abort at random moments while it writes
// tens of megabytes into a pipe or a file: every run must leave a prefix of
// the uninterrupted output that ends with a whole line, then the notice,
// status 1 and an empty stderr.
// INTERRUPT_SEED replays a run's choices.

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>

#include "tests/support/interrupt_trials.h"
#include "tests/support/subprocess.h"

namespace {

using interrupt_trials::Tally;
using interrupt_trials::Trial;
using std::chrono::microseconds;

constexpr int kLines = 200000;

// Every line has five faults, so the output is twelve times the input.
const std::string kLine = "x\ty  z   w\t\tq\n";

std::string heavy_input() {
  std::string text;
  text.reserve(kLines * kLine.size());
  for (int i = 0; i < kLines; ++i)
    text += kLine;
  return text;
}

std::string heavy_diagnostics() {
  std::string text;
  for (int i = 1; i <= kLines; ++i) {
    const std::string at = "-:" + std::to_string(i) + ":";
    text += at + "2:tab(s) not at the beginning of line\n";
    text += at + "5:double spaces\n";
    text += at + "8:double spaces\n";
    text += at + "9:double spaces\n";
    text += at + "11:tab(s) not at the beginning of line\n";
  }
  return text;
}

// Each diagnostic line is one output operation, so the notice only ever
// follows a whole line.
bool after_a_whole_line(std::string_view before) {
  return before.empty() || before.back() == '\n';
}

class OskletInterrupts : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    input_path_ = new std::string(
        subprocess::temp_file("interrupted-input.e", heavy_input()));
    full_ = new std::string(heavy_diagnostics());
  }
  static void TearDownTestSuite() {
    unlink(input_path_->c_str());
    delete input_path_;
    delete full_;
  }

  // osklet with the heavy input on stdin; the caller closes the fd.
  static subprocess::Options osklet(int& fd) {
    fd = open(input_path_->c_str(), O_RDONLY);
    if (fd < 0)
      ADD_FAILURE() << "cannot open the input";
    return {{"osklet"}, OSKLET_PATH, fd};
  }

  static int some_signal(std::mt19937& random) {
    return random() % 2 == 0 ? SIGINT : SIGABRT;
  }

  // Runs trials until `wanted` were interrupted, and checks each.
  template <typename RunOne>
  static Tally run_trials(int wanted, RunOne run_one) {
    Tally tally;
    for (int attempt = 0; tally.interrupted < wanted && attempt < 2 * wanted;
         ++attempt) {
      int fd = -1;
      const Trial trial = run_one(osklet(fd), attempt);
      close(fd);
      const std::string fault =
          interrupt_trials::check(trial, *full_, tally, after_a_whole_line);
      if (!fault.empty() && tally.faulty <= 5)
        ADD_FAILURE() << "trial " << attempt << ": " << fault;
    }
    std::printf("%s\n", interrupt_trials::summary(tally).c_str());
    EXPECT_EQ(tally.faulty, 0);
    EXPECT_GE(tally.interrupted, wanted);
    EXPECT_GT(tally.inside_a_block, 0)
        << "no cut showed the buffered bytes being written out";
    return tally;
  }

  static std::string* input_path_;
  static std::string* full_;
};

std::string* OskletInterrupts::input_path_ = nullptr;
std::string* OskletInterrupts::full_ = nullptr;

TEST_F(OskletInterrupts, TheUninterruptedRunIsTheReference) {
  int fd = -1;
  subprocess::Child child(osklet(fd));
  close(fd);
  const subprocess::Result r = child.finish();
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(r.out == *full_) << "output differs";
}

// Half the trials read steadily, half stop reading so that osklet is held
// up in a write when the signal comes; that write must still come out.
TEST_F(OskletInterrupts, IntoAPipe) {
  const unsigned seed = interrupt_trials::seed();
  SCOPED_TRACE("INTERRUPT_SEED=" + std::to_string(seed));
  std::mt19937 random(seed);
  run_trials(160, [&](const subprocess::Options& tool, int attempt) {
    const int signal = some_signal(random);
    if (attempt % 2 == 0)
      return interrupt_trials::steady_pipe(tool, signal,
                                           microseconds(random() % 3000));
    return interrupt_trials::stopped_pipe(tool, signal,
                                          random() % (4u << 20) + 1);
  });
}

// Ctrl-C while osklet is held up in a write to a full pipe, then the
// reader quits (`osklet < big | less`, Ctrl-C, q): the interrupt came
// first, so the status is 1, though the notice has nowhere to go.
TEST_F(OskletInterrupts, AnInterruptThenTheReaderGoneEndsWithStatusOne) {
  int pipe_fds[2];
  ASSERT_EQ(pipe2(pipe_fds, O_CLOEXEC), 0);
  int fd = -1;
  subprocess::Options options = osklet(fd);
  options.out = pipe_fds[1];
  subprocess::Child child(options);
  close(fd);
  close(pipe_fds[1]);
  // Its first bytes show that the handler is in place; asleep with its
  // input a file, it waits for the pipe to take more.
  subprocess::poll_until(
      [&] {
        int queued = 0;
        return ioctl(pipe_fds[0], FIONREAD, &queued) == 0 && queued > 0;
      },
      "the first diagnostics");
  ASSERT_TRUE(subprocess::wait_until_asleep(child.pid()));
  ASSERT_EQ(kill(child.pid(), SIGINT), 0);
  close(pipe_fds[0]);
  const subprocess::Result r = child.finish();
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "");
}

TEST_F(OskletInterrupts, IntoAFile) {
  const unsigned seed = interrupt_trials::seed();
  SCOPED_TRACE("INTERRUPT_SEED=" + std::to_string(seed));
  std::mt19937 random(seed);
  const std::string path = subprocess::temp_file("interrupted-output", "");
  run_trials(80, [&](const subprocess::Options& tool, int) {
    return interrupt_trials::into_file(tool, some_signal(random),
                                       microseconds(random() % 5000), path);
  });
  unlink(path.c_str());
}

}  // namespace
