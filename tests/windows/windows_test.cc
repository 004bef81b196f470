// The Windows programs end to end under Wine: every output line ending in
// CR LF, standard input from files and pipes, command lines handed over
// byte for byte, console control events, C runtime signals and exit
// statuses.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/notice_check.h"
#include "tests/support/subprocess.h"

namespace {

using subprocess::Child;
using subprocess::Options;
using subprocess::Result;

// Every test process talks to the run's one Wine server and prefix.
[[maybe_unused]] const bool wine_environment = [] {
  setenv("WINEPREFIX", WINE_PREFIX, 1);
  setenv("WINEARCH", "win32", 1);
  setenv("WINEDEBUG", "-all", 1);
  setenv("WINEDLLOVERRIDES", "mscoree,mshtml=", 1);
  return true;
}();

// Each LF as CR LF: what text mode makes of the tools' lines.
std::string crlf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n')
      out += '\r';
    out += c;
  }
  return out;
}

std::string windows_path(std::string path) {
  for (char& c : path)
    if (c == '/')
      c = '\\';
  return "Z:" + path;
}

std::string hex(std::string_view bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

Options wine(std::vector<std::string> argv) {
  argv.insert(argv.begin(), "wine");
  return Options(std::move(argv), WINE_PATH);
}

// Runs under Wine with stdin a pipe that stays open and silent.
Result run_silent(std::vector<std::string> argv) {
  Child child(wine(std::move(argv)));
  return child.finish();
}

// Hands `program` the command line `line` exactly.
Result run_raw(const std::string& program, std::string_view line) {
  Child child(wine({RAW_COMMAND_LINE_EXE, windows_path(program), hex(line)}));
  return child.communicate();
}

const std::string kVantrelUsage =
    crlf("usage: vantrel <functor-class> <target-class> <function>\n");

std::string class_text(const std::string& functor, const std::string& target,
                       const std::string& function) {
  return crlf("-- GUI functor (automatically generated)\n\nclass " + functor +
              "\ninherit PALOVEX_COMMAND[" + target +
              "]\ncreation make\nfeature execute is do parent." + function +
              " end\nend\n");
}

// What frame_fixture writes: the numbers from 0, each followed by a space,
// every seventh by a LF, in text mode.
std::string stream_of(long count) {
  std::string text;
  for (long i = 0; i < count; ++i)
    text += std::to_string(i) + (i % 7 == 6 ? "\n" : " ");
  return crlf(text);
}

std::string stream(std::size_t bytes) {
  std::string text;
  for (long i = 0; text.size() < bytes; ++i)
    text += std::to_string(i) + (i % 7 == 6 ? "\r\n" : " ");
  return text;
}

// The output split at the notice at its end, whose three lines must end
// in CR LF like all the rest.
std::optional<notice_check::Interrupted> split_notice(const std::string& out) {
  const std::size_t head = out.rfind("Received signal ");
  if (head == std::string::npos)
    return std::nullopt;
  const std::string notice = out.substr(head);
  std::string lines;
  for (char c : notice)
    if (c != '\r')
      lines += c;
  if (crlf(lines) != notice)
    return std::nullopt;
  return notice_check::split(out.substr(0, head) + lines);
}

// Checks an interrupted run: a prefix of `full`, then the notice.
void expect_prefix_and_notice(const Result& r, const std::string& full,
                              int signal) {
  EXPECT_EQ(r.status, 1) << "signal " << signal;
  EXPECT_EQ(r.err, "");
  const auto cut = split_notice(r.out);
  ASSERT_TRUE(cut.has_value()) << "no notice at the end for " << signal;
  EXPECT_EQ(cut->signal, signal);
  EXPECT_TRUE(full.compare(0, cut->before.size(), cut->before) == 0)
      << "not a prefix of the output";
  EXPECT_LT(cut->before.size(), full.size());
}

TEST(WindowsVantrel, WritesTheClassWithCrLf) {
  struct Case {
    std::vector<std::string> args;
    std::string expected;
  };
  const Case cases[] = {
      {{"ok_Button", "main_window", "Do_Close"},
       class_text("OK_BUTTON", "MAIN_WINDOW", "do_close")},
      {{"-x", "two words", "F"}, class_text("-X", "TWO WORDS", "f")},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv = {VANTREL_EXE};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const Result r = run_silent(argv);
    EXPECT_EQ(r.out, c.expected);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
  }
}

TEST(WindowsVantrel, AnyOtherCountGivesTheUsageLine) {
  const std::vector<std::vector<std::string>> cases = {
      {}, {"a"}, {"a", "b"}, {"a", "b", "c", "d"}};
  for (const auto& args : cases) {
    std::vector<std::string> argv = {VANTREL_EXE};
    argv.insert(argv.end(), args.begin(), args.end());
    const Result r = run_silent(argv);
    EXPECT_EQ(r.out, kVantrelUsage) << args.size() << " arguments";
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
  }
}

// The three names from raw command lines, through our splitting rules.
TEST(WindowsCommandLine, RawLinesReachVantrelExactly) {
  struct Case {
    std::string line;
    std::string expected;
  };
  const Case cases[] = {
      {"vantrel a b c", class_text("A", "B", "c")},
      {"\"C:\\Program Files\\vantrel.exe\" a b c", class_text("A", "B", "c")},
      {"vantrel\ta \t b\t\tc \t", class_text("A", "B", "c")},
      {"vantrel \"two words\" \"x\ty\" Name",
       class_text("TWO WORDS", "X\tY", "name")},
      {"vantrel a\"\"b \"c\"\"d \"E\"\"F", class_text("AB", "C\"D", "e\"f")},
      // The doubled quote ends the quoting: the space separates.
      {"vantrel \"a\"\" b c", class_text("A\"", "B", "c")},
      {"vantrel a\\\\b \\\\\\\"q\\\" c\\\\\\\\\"D e\"",
       class_text("A\\\\B", "\\\"Q\"", "c\\\\d e")},
      {"vantrel \"\" \"\" \"\"", class_text("", "", "")},
      {"vantrel *.e ? [X]", class_text("*.E", "?", "[x]")},
      {"vantrel a b", kVantrelUsage},
      {"vantrel \"a b c\"", kVantrelUsage},
      {"vantrel a b c d", kVantrelUsage},
      {"", kVantrelUsage},
  };
  for (const Case& c : cases) {
    const Result r = run_raw(VANTREL_EXE, c.line);
    EXPECT_EQ(r.out, c.expected) << "line: " << c.line;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
  }
}

TEST(WindowsCommandLine, ProgramNameAndTheEmptyLine) {
  struct Case {
    std::string line;
    std::string expected;
  };
  std::string module_path = windows_path(SHOW_ARGUMENTS_EXE);
  module_path.insert(0, 1, '[').append("]\n");
  const Case cases[] = {
      {"\"C:\\some dir\\show.exe\" a", "[C:\\some dir\\show.exe]\n[a]\n"},
      {"\"C:\\dir\\\"x \"y\"", "[C:\\dir\\]\n[x]\n[y]\n"},
      {"show\\\"a b", "[show\\\"a]\n[b]\n"},
      {" a", "[]\n[a]\n"},
      // Nothing at all: the module's own path stands in.
      {"", module_path},
  };
  for (const Case& c : cases) {
    const Result r = run_raw(SHOW_ARGUMENTS_EXE, c.line);
    EXPECT_EQ(r.out, crlf(c.expected)) << "line: " << c.line;
    EXPECT_EQ(r.status, 0);
  }
}

// 0x81 0x5C is one character of the Japanese code page, whose second byte
// is a backslash only in a single-byte code page.
TEST(WindowsCommandLine, DoubleByteCharactersFollowTheAnsiCodePage) {
  const std::string line = "vantrel a \x81\\\" b\" c";
  EXPECT_EQ(run_raw(VANTREL_EXE, line).out,
            class_text("A", "\x81\"", "b c"));
  // Wine takes the ANSI code page from the locale.
  setenv("LC_ALL", "ja_JP.UTF-8", 1);
  const Result japanese = run_raw(VANTREL_EXE, line);
  unsetenv("LC_ALL");
  EXPECT_EQ(japanese.out, class_text("A", "\x81\\ B", "c"));
}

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

// Pieces this small split CR LF pairs between two reads.
TEST(WindowsOsklet, ChecksAPipeFedInSmallPieces) {
  for (std::size_t piece : {1, 3}) {
    Child child(wine({OSKLET_EXE}));
    for (std::size_t at = 0; at < kSource.size(); at += piece) {
      const std::string part = kSource.substr(at, piece);
      ASSERT_EQ(write(child.in(), part.data(), part.size()),
                static_cast<ssize_t>(part.size()));
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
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

// A console gets each piece at once; a pipe gets it when the run ends.
TEST(WindowsFrame, OnlyACharacterDeviceIsUnbuffered) {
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

  Child child(wine({FRAME_FIXTURE_EXE, "prompt"}));
  EXPECT_EQ(subprocess::read_some(child.out(), 1500), "");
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

// Sends `event` through control_event once the program has written
// something, with standard output a small pipe that is not read until the
// event has come, so that the program is held up writing.
Result with_control_event(int event, std::vector<std::string> program,
                          const std::string& feed = "-") {
  std::vector<std::string> argv = {CONTROL_EVENT_EXE, std::to_string(event),
                                   feed};
  program[0] = windows_path(program[0]);
  argv.insert(argv.end(), program.begin(), program.end());
  Child child(wine(argv));
  fcntl(child.out(), F_SETPIPE_SZ, 4096);
  if (feed == "-") {
    pollfd p{child.out(), POLLIN, 0};
    poll(&p, 1, 20000);
  }
  const char go = 'g';
  EXPECT_EQ(write(child.in(), &go, 1), 1);
  std::string sent;
  for (int i = 0; i < 100 && sent.find('\n') == std::string::npos; ++i)
    sent += subprocess::read_some(child.err(), 200);
  EXPECT_EQ(sent, "sent\n");
  // The event's thread has started; let it reach the handler before the
  // program can go on writing, even on a busy machine.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  return child.finish();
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

TEST(WindowsVantrel, AnswersControlEventsWithTheNotice) {
  const std::string name(10000, 'n');
  const std::string upper(10000, 'N');
  const std::string full = class_text(upper, upper, name);
  for (int event : {0, 1, 2}) {
    const Result r =
        with_control_event(event, {VANTREL_EXE, name, name, upper});
    expect_prefix_and_notice(r, full, event == 0 ? 2 : 21);
  }
}

// osklet has found faults and waits for more input: Ctrl-C writes out what
// it found before the notice; any other event ends it without either.
TEST(WindowsOsklet, AnswersCtrlCOnlyAndLeavesTheOtherEventsTheirDefault) {
  const std::string feed = subprocess::temp_file("feed.e", "a  b\n\tx\ty\n");
  const std::string found = crlf(
      "-:1:3:double spaces\n-:2:3:tab(s) not at the beginning of line\n");
  {
    const Result r = with_control_event(0, {OSKLET_EXE}, windows_path(feed));
    EXPECT_EQ(r.status, 1);
    const auto cut = split_notice(r.out);
    ASSERT_TRUE(cut.has_value()) << r.out;
    EXPECT_EQ(cut->signal, 2);
    EXPECT_EQ(cut->before, found);
  }
  for (int event : {1, 2}) {
    const Result r =
        with_control_event(event, {OSKLET_EXE}, windows_path(feed));
    EXPECT_NE(r.status, 1) << "event " << event;
    EXPECT_EQ(r.out, "") << "event " << event;
  }
  unlink(feed.c_str());
}

TEST(WindowsOsklet, CtrlCWhileWaitingForInput) {
  Child child(wine({OSKLET_EXE}));
  const std::string part = "a  b\n";
  ASSERT_EQ(write(child.in(), part.data(), part.size()), 5);
  // Once it has read the line it has its handler and waits for more.
  int unread = 1;
  for (int i = 0; i < 2000 && unread > 0; ++i) {
    ASSERT_EQ(ioctl(child.in(), FIONREAD, &unread), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  kill(child.pid(), SIGINT);
  const Result r = child.finish();
  EXPECT_EQ(r.status, 1);
  const auto cut = split_notice(r.out);
  ASSERT_TRUE(cut.has_value()) << r.out;
  EXPECT_EQ(cut->signal, 2);
  EXPECT_EQ(cut->before, crlf("-:1:3:double spaces\n"));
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
