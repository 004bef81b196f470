// osklet in hostile surroundings: a reader that leaves early, a terminal
// that hangs up, a job stopped and continued while it waits, a real
// terminal with Ctrl-Z and Ctrl-D typed at it, lines of megabytes and lines
// too long for the memory, descriptors left non-blocking.

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/reference_check.h"
#include "tests/support/sanitizers.h"
#include "tests/support/subprocess.h"
#include "tests/support/terminal.h"

namespace {

using subprocess::Child;
using terminal::Terminal;

const std::string kTab = "tab(s) not at the beginning of line";

// `osklet < big | head -1`: head leaves after one line while osklet has
// megabytes left to write. The first write after that ends the run,
// silently: status 0, nothing on stderr, no death by SIGPIPE, and the rest
// of the input is never read.
TEST(OskletEnvironment, AReaderThatLeavesEarlyEndsTheRun) {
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
  close(pipe_fds[0]);
  close(pipe_fds[1]);
  const subprocess::Result h = head.finish();
  const subprocess::Result r = osklet.finish();
  // osklet's stdin shares the file offset of `in`: how far it read.
  const off_t read_to = lseek(in, 0, SEEK_CUR);
  close(in);
  unlink(path.c_str());
  EXPECT_LT(read_to, static_cast<off_t>(big.size()) / 4);
  EXPECT_EQ(h.out, "-:1:3:double spaces\n");
  EXPECT_EQ(h.status, 0);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
}

// A terminal whose other side goes away makes a read that waits on it fail
// (EIO): what was found so far is written out, then the reason, status 2.
// A hang-up throws away what is still on its way to the terminal, so the
// typed line must be in osklet's hands first: it reaches the terminal
// before osklet starts, and since only osklet reads the terminal, osklet
// has the line once the terminal holds nothing. A read begun after the
// hang-up would find the end of the input instead, so the hang-up waits
// until osklet sleeps in its next read.
TEST(OskletEnvironment, AReadErrorAfterSomeInputKeepsWhatWasFound) {
  TERMINAL_OR_SKIP();
  Terminal terminal;
  terminal.type("a  b\n");
  pollfd line_arrived{terminal.slave, POLLIN, 0};
  ASSERT_EQ(poll(&line_arrived, 1, 10000), 1) << "the line never arrived";
  Child child({{"osklet"}, OSKLET_PATH, terminal.slave});
  subprocess::poll_until(
      [&] {
        int queued = -1;
        return ioctl(terminal.slave, FIONREAD, &queued) == 0 && queued == 0;
      },
      "osklet to read the line");
  ASSERT_TRUE(subprocess::wait_until_asleep(child.pid()));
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
  TERMINAL_OR_SKIP();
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
      // and first on the typed line after a dropped tail, it ends the input
      {{"ab" + ctrl_z + "cd\n", ctrl_z + "\n", "x\ty\n"}, ""},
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

// Under a limit on its address space osklet cannot double its line buffer
// past a hundred megabytes or so: a line longer than that cannot be held.
// The lines before it are checked, then the reason, status 2.
TEST(OskletEnvironment, ALineTooLongForTheMemoryEndsWithStatusTwo) {
#ifdef TOOLS_UNDER_ASAN
  GTEST_SKIP() << "no limit on the address space lets a tool built with "
                  "AddressSanitizer start";
#endif
  Child child({{"sh", "-c", "ulimit -v 100000 && exec \"$0\"", OSKLET_PATH},
               "/bin/sh"});
  std::thread writer([&] {
    const std::string first = "a\tb\n";
    std::string block(1 << 16, 'x');
    bool open = write(child.in(), first.data(), first.size()) == 4;
    for (int i = 0; open && i < 2048; ++i)  // 128 MiB
      open = write(child.in(), block.data(), block.size()) ==
             static_cast<ssize_t>(block.size());
    child.close_in();
  });
  const subprocess::Result r = child.finish();
  writer.join();
  EXPECT_EQ(r.out, "-:1:2:" + kTab + "\n");
  EXPECT_EQ(r.err, "osklet: line 2 is too long for the memory available\n");
  EXPECT_EQ(r.status, 2);
}

// A standard input left in non-blocking mode, with a slow writer: a read
// that finds nothing yet (EAGAIN) waits for more, and the whole input is
// checked.
TEST(OskletEnvironment, ANonBlockingInputWithASlowWriterIsReadToTheEnd) {
  int pipe_fds[2];
  ASSERT_EQ(pipe2(pipe_fds, O_CLOEXEC), 0);
  ASSERT_EQ(fcntl(pipe_fds[0], F_SETFL, O_NONBLOCK), 0);
  Child child({{"osklet"}, OSKLET_PATH, pipe_fds[0]});
  close(pipe_fds[0]);
  for (const std::string piece : {"a  b\n", "c\td", "\n", "e  "}) {
    // osklet waits for more before each piece comes.
    ASSERT_TRUE(subprocess::wait_until_asleep(child.pid()));
    ASSERT_EQ(write(pipe_fds[1], piece.data(), piece.size()),
              static_cast<ssize_t>(piece.size()));
  }
  close(pipe_fds[1]);
  const subprocess::Result r = child.finish();
  EXPECT_EQ(r.out, "-:1:3:double spaces\n-:2:2:" + kTab +
                       "\n-:3:3:double spaces\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

// Standard output a non-blocking socket with a small buffer and a reader
// that takes a little at a time: writes are cut short or find no room
// (EAGAIN). Every byte arrives once, in order.
TEST(OskletEnvironment, ShortWritesLoseAndRepeatNothing) {
  std::string input;
  for (int i = 0; i < 20000; ++i)
    input += i % 3 == 0 ? "x\ty  z   w\t\tq\n" : "\tfeature  x\n";
  const std::string path = subprocess::temp_file("short-writes.e", input);
  const int in = open(path.c_str(), O_RDONLY);
  ASSERT_GE(in, 0);
  int sockets[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets), 0);
  const int small = 4096;
  ASSERT_EQ(setsockopt(sockets[1], SOL_SOCKET, SO_SNDBUF, &small,
                       sizeof small), 0);
  ASSERT_EQ(setsockopt(sockets[0], SOL_SOCKET, SO_RCVBUF, &small,
                       sizeof small), 0);
  ASSERT_EQ(fcntl(sockets[1], F_SETFL, O_NONBLOCK), 0);
  Child child({{"osklet"}, OSKLET_PATH, in, sockets[1]});
  close(in);
  close(sockets[1]);
  std::string out;
  for (;;) {
    char piece[700];
    const ssize_t n = read(sockets[0], piece, sizeof piece);
    if (n <= 0)
      break;
    out.append(piece, static_cast<std::size_t>(n));
  }
  close(sockets[0]);
  const subprocess::Result r = child.finish();
  unlink(path.c_str());
  EXPECT_TRUE(out == reference_check::file_diagnostics(input))
      << out.size() << " bytes, not the "
      << reference_check::file_diagnostics(input).size() << " expected";
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

}  // namespace
