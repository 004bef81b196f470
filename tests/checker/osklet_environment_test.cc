// osklet in hostile surroundings: a reader that leaves early, a terminal
// that hangs up, a job stopped and continued while it waits, a real
// terminal with Ctrl-Z and Ctrl-D typed at it, and lines of megabytes.

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "tests/support/subprocess.h"

namespace {

using subprocess::Child;

const std::string kTab = "tab(s) not at the beginning of line";

// A pty with echo off, so that what is typed at the master only reaches
// the slave; canonical mode, so that the slave reads whole typed lines.
struct Terminal {
  Terminal() {
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
      ADD_FAILURE() << "openpty";
    // Only the slave, as the child's stdin, may reach the child: a master
    // it held would keep the terminal from hanging up.
    fcntl(master, F_SETFD, FD_CLOEXEC);
    fcntl(slave, F_SETFD, FD_CLOEXEC);
    termios mode;
    tcgetattr(slave, &mode);
    mode.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(slave, TCSANOW, &mode);
  }
  ~Terminal() {
    close_slave();
    if (master >= 0)
      close(master);
  }
  void type(const std::string& keys) const {
    // Fails once osklet has ended and the slave is closed; that is fine.
    [[maybe_unused]] const ssize_t n = write(master, keys.data(), keys.size());
  }
  void close_slave() {
    if (slave >= 0)
      close(slave);
    slave = -1;
  }
  int master = -1;
  int slave = -1;
};

// `osklet < big | head -1`: head leaves after one line while osklet has
// megabytes left to write. Its writes fail from then on, silently: status
// 0, nothing on stderr, and no death by SIGPIPE.
TEST(OskletEnvironment, AReaderThatLeavesEarlyChangesNothingButTheOutput) {
  std::string big;
  for (int i = 0; i < 100000; ++i)
    big += "a  b\n";
  const std::string path = subprocess::temp_file("big.e", big);
  const int in = open(path.c_str(), O_RDONLY);
  ASSERT_GE(in, 0);
  int pipe_fds[2];
  ASSERT_EQ(pipe2(pipe_fds, O_CLOEXEC), 0);
  Child osklet({{"osklet"}, OSKLET_PATH, in, pipe_fds[1]});
  Child head({{"head", "-1"}, "/usr/bin/head", pipe_fds[0]});
  close(in);
  close(pipe_fds[0]);
  close(pipe_fds[1]);
  const subprocess::Result h = head.finish();
  const subprocess::Result r = osklet.finish();
  unlink(path.c_str());
  EXPECT_EQ(h.out, "-:1:3:double spaces\n");
  EXPECT_EQ(h.status, 0);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
}

// A terminal whose other side goes away makes reads fail (EIO): what was
// found so far is written out, then the reason, status 2.
TEST(OskletEnvironment, AReadErrorAfterSomeInputKeepsWhatWasFound) {
  Terminal terminal;
  Child child({{"osklet"}, OSKLET_PATH, terminal.slave});
  // A typed line reaches the terminal's queue a moment after it is typed:
  // only the bytes osklet's reads have had show that it took the line.
  // Before typing, osklet waits for it, past its start-up's own reads.
  ASSERT_TRUE(subprocess::wait_until_asleep(child.pid()));
  const long long before = subprocess::bytes_read(child.pid());
  const std::string line = "a  b\n";
  terminal.type(line);
  // Wait until osklet has taken the line and waits for the next one.
  subprocess::poll_until(
      [&] {
        return subprocess::bytes_read(child.pid()) >=
                   before + static_cast<long long>(line.size()) &&
               subprocess::process_state(child.pid()) == 'S';
      },
      "osklet to read the line");
  terminal.close_slave();
  close(terminal.master);
  terminal.master = -1;
  const subprocess::Result r = child.finish();
  EXPECT_EQ(r.out, "-:1:3:double spaces\n");
  EXPECT_EQ(r.err, "osklet: cannot read standard input: Input/output error\n");
  EXPECT_EQ(r.status, 2);
}

// A job stopped (Ctrl-Z in a shell) and continued while osklet waits on a
// pipe: the interrupted read is taken up again and the run goes on.
TEST(OskletEnvironment, AStopAndContinueWhileWaitingIsNoError) {
  Child child({{"osklet"}, OSKLET_PATH});
  const std::string first = "a  b\n";
  ASSERT_EQ(write(child.in(), first.data(), first.size()), 5);
  for (int round = 0; round < 3; ++round) {
    ASSERT_TRUE(subprocess::wait_until_asleep(child.pid()));
    kill(child.pid(), SIGSTOP);
    subprocess::poll_until(
        [&] { return subprocess::process_state(child.pid()) == 'T'; },
        "osklet to stop");
    kill(child.pid(), SIGCONT);
  }
  const std::string second = "c\td\n";
  ASSERT_EQ(write(child.in(), second.data(), second.size()), 4);
  child.close_in();
  const subprocess::Result r = child.finish();
  EXPECT_EQ(r.out, "-:1:3:double spaces\n-:2:2:" + kTab + "\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

// Keys typed at a real terminal in canonical mode. A literal Ctrl-Z is
// typed as Ctrl-V Ctrl-Z; Ctrl-D at the start of a line ends the input.
// Every case ends with a Ctrl-D, which osklet never reads when a Ctrl-Z
// already ended the input.
TEST(OskletEnvironment, AtATerminalCtrlZEndsTheInputOrDropsTheTypedLine) {
  const std::string ctrl_z = "\x16\x1A";
  const std::string ctrl_d = "\x04";
  struct Case {
    std::vector<std::string> typed;
    std::string output;
  };
  const Case cases[] = {
      // first on a typed line: the input ends, the rest is never examined
      {{"a  b\n", ctrl_z + "x\ty\n", "p\tq\n"}, "-:1:3:double spaces\n"},
      {{ctrl_z + "\n", "a  b\n"}, ""},
      // later in a line: it and the rest of the typed line go, and the
      // next typed line continues the same line
      {{"ab" + ctrl_z + "cd  \tx\n", "e\tf\n", "g  h\n"},
       "-:1:4:" + kTab + "\n-:2:3:double spaces\n"},
      {{"a " + ctrl_z + "\n", " b\n"}, "-:1:3:double spaces\n"},
      // Ctrl-D on its own ends the input at the start of a line
      {{"a\tb\n", "c  d\n"}, "-:1:2:" + kTab + "\n-:2:3:double spaces\n"},
  };
  for (const Case& c : cases) {
    Terminal terminal;
    subprocess::Options options{{"osklet"}, OSKLET_PATH, terminal.slave};
    Child child(options);
    terminal.close_slave();
    for (const std::string& keys : c.typed)
      terminal.type(keys);
    terminal.type(ctrl_d);
    const subprocess::Result r = child.finish();
    EXPECT_EQ(r.out, c.output) << "typed " << testing::PrintToString(c.typed);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
  }
}

// A line of eight megabytes grows the line buffer from 256 bytes by
// doubling; its faults at both ends are found, and the next line has the
// next number.
TEST(OskletEnvironment, ALineOfMegabytesIsOneLine) {
  const std::size_t run = 8u << 20;
  const std::string input = "a\tb" + std::string(run, 'x') + "  \tz\nc  d";
  const subprocess::Result r = subprocess::run({OSKLET_PATH}, input);
  const std::string end = std::to_string(3 + run + 2);
  const std::string tab = std::to_string(3 + run + 3);
  EXPECT_EQ(r.out, "-:1:2:" + kTab + "\n-:1:" + end + ":double spaces\n-:1:" +
                       tab + ":" + kTab + "\n-:2:3:double spaces\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

}  // namespace
