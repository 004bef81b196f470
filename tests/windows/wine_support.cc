/*
 * Starts child processes under Wine and builds or checks the text they should write. Environment
 * variables are set during static initialisation, before main runs. Every run then goes through
 * wine(), which puts the launcher in front of the command line; the callers differ in how they
 * feed stdin and collect output. with_control_event also makes its own stdout pipe, so that it
 * decides when the output is drained, and its result suits expect_prefix_and_notice, which relies
 * on split_notice.
 */
#include "tests/windows/wine_support.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

#include "tests/support/expected_text.h"
#include "tests/support/temp_tree.h"
#include "tests/windows/wine_waits.h"

namespace wine_support {

using subprocess::Child;
using subprocess::Options;
using subprocess::Result;

namespace {

// Every test process talks to the run's one Wine server and prefix. Wine
// writes menus and file types into the home folder: it has its own, as
// in wine_session.sh.
[[maybe_unused]] const bool wine_environment = [] {
  setenv("WINEPREFIX", WINE_PREFIX, 1);
  const std::string home = WINE_HOME;
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
  setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
  setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
  setenv("XDG_STATE_HOME", (home + "/.local/state").c_str(), 1);
  setenv("WINEARCH", "win32", 1);
  setenv("WINEDEBUG", "-all", 1);
  // Nothing after the equals sign disables both libraries, which keeps Wine from offering to
  // install its .NET and HTML add-ons.
  setenv("WINEDLLOVERRIDES", "mscoree,mshtml=", 1);
  // Wine reads the names of Unix files in the locale's character set,
  // which must be UTF-8, as the tests write them, whatever the machine's.
  setenv("LANG", "C.UTF-8", 1);
  // Both of these override LANG, so an inherited value would defeat the line above.
  unsetenv("LC_ALL");
  unsetenv("LC_CTYPE");
  return true;
}();

// Closed at the end of its scope, whatever happens.
struct Descriptor {
  // Negative means there is nothing to close.
  int fd;
  ~Descriptor() {
    if (fd >= 0)
      close(fd);
  }
};

// Two digits per byte, high half first: CR LF gives "0d0a". The unsigned loop variable keeps bytes
// from 0x80 up from indexing below the table.
std::string hex(std::string_view bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

}  // namespace

// Existing CRs are not noticed, so "a\r\n" would become "a\r\r\n": pass text with bare LFs.
std::string crlf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n')
      out += '\r';
    out += c;
  }
  return out;
}

// Expects an absolute path: "/tmp/go" becomes "Z:\tmp\go".
std::string windows_path(std::string path) {
  for (char& c : path)
    if (c == '/')
      c = '\\';
  return "Z:" + path;
}

Options wine(std::vector<std::string> argv) {
  argv.insert(argv.begin(), "wine");
  return Options(std::move(argv), WINE_PATH);
}

Result run_files(std::vector<std::string> arguments, std::string_view input) {
  arguments.insert(arguments.begin(), OSKLET_FILES_EXE);
  Child child(wine(arguments));
  return child.communicate(input);
}

Result run_silent(std::vector<std::string> argv) {
  Child child(wine(std::move(argv)));
  return child.finish();
}

Result run_raw(const std::string& program, std::string_view line) {
  Child child(wine({RAW_COMMAND_LINE_EXE, windows_path(program), hex(line)}));
  return child.communicate();
}

const std::string kVantrelUsage =
    crlf("usage: vantrel <functor-class> <target-class> <function>\n");

std::string class_text(const std::string& functor, const std::string& target,
                       const std::string& function) {
  return crlf(expected_text::functor_class(functor, target, function));
}

std::string stream_of(long count) {
  return crlf(expected_text::fixture_stream(count));
}

// Stops only after a whole piece: 10 gives the 10 bytes "0 1 2 3 4 ", but 13 gives 15, ending in
// "6\r\n".
std::string stream(std::size_t bytes) {
  std::string text;
  for (long i = 0; text.size() < bytes; ++i)
    text += std::to_string(i) + (i % 7 == 6 ? "\r\n" : " ");
  return text;
}

std::optional<notice_check::Interrupted> split_notice(const std::string& out) {
  // The last match counts, so the same words earlier in the output do no harm.
  const std::size_t head = out.rfind("Received signal ");
  if (head == std::string::npos)
    return std::nullopt;
  const std::string notice = out.substr(head);
  std::string lines;
  for (char c : notice)
    if (c != '\r')
      lines += c;
  // Dropping the CRs and putting them back restores the notice only if each LF had exactly one CR
  // before it and no CR stood elsewhere.
  if (crlf(lines) != notice)
    return std::nullopt;
  return notice_check::split(out.substr(0, head) + lines);
}

void expect_prefix_and_notice(const Result& r, const std::string& full,
                              int signal) {
  EXPECT_EQ(r.status, 1) << "signal " << signal << ", ended by signal "
                         << r.signal;
  EXPECT_EQ(r.err, "");
  const auto cut = split_notice(r.out);
  ASSERT_TRUE(cut.has_value()) << "no notice at the end for " << signal;
  EXPECT_EQ(cut->signal, signal);
  EXPECT_TRUE(full.compare(0, cut->before.size(), cut->before) == 0)
      << "not a prefix of the output";
  // Strictly shorter: a program that got all its output out was not interrupted midway.
  EXPECT_LT(cut->before.size(), full.size());
}

Result with_control_event(int event, std::vector<std::string> program,
                          std::string_view input, Reader then) {
  temp_tree::Tree tree;
  tree.fifo("go");
  // Open for reading too, so that neither this open nor control_event's
  // waits for the other end.
  const Descriptor go{open(tree.at("go").c_str(), O_RDWR | O_CLOEXEC)};
  int out[2];
  if (go.fd < 0 || pipe2(out, O_CLOEXEC) != 0)
    throw std::runtime_error("no FIFO or pipe for control_event");
  Descriptor reader{out[0]};
  // One block: the program is held up in its second.
  if (fcntl(reader.fd, F_SETPIPE_SZ, 4096) != 4096)
    throw std::runtime_error("cannot make the pipe one block long");

  std::vector<std::string> argv = {CONTROL_EVENT_EXE, std::to_string(event),
                                   windows_path(tree.at("go"))};
  program[0] = windows_path(program[0]);
  argv.insert(argv.end(), program.begin(), program.end());
  Options options = wine(argv);
  options.out = out[1];
  Child child(options);
  // The read loop below sees the end of the output only when no write end is left open, this one
  // included.
  close(out[1]);

  pid_t pid = 0;
  if (!input.empty()) {
    EXPECT_EQ(write(child.in(), input.data(), input.size()),
              static_cast<ssize_t>(input.size()));
    wine_waits::wait_until_reading(child.in());
  } else {
    pid = wine_waits::wait_until_writing(reader.fd);
    // wait_until_the_handler_waits looks for exactly two threads, so there must be one before the
    // event.
    EXPECT_EQ(wine_waits::thread_count(pid), 1u);
  }
  EXPECT_EQ(write(go.fd, "g", 1), 1);
  std::string sent;
  // The line may come in pieces; the bound on tries turns a missing line into a failed check.
  for (int i = 0; i < 100 && sent.find('\n') == std::string::npos; ++i)
    sent += subprocess::read_some(child.err(), 200);
  EXPECT_EQ(sent, "sent\n");
  // Draining the pipe any earlier could let the held-up write finish before the handler waits for
  // it.
  if (input.empty())
    wine_waits::wait_until_the_handler_waits(pid, reader.fd);

  std::string so_far;
  if (then == Reader::leaves_then) {
    close(reader.fd);
    // Skips the read loop and stops the destructor from closing the same number again.
    reader.fd = -1;
  }
  char block[65536];
  for (ssize_t n; reader.fd >= 0 &&
                  (n = read(reader.fd, block, sizeof block)) > 0;)
    so_far.append(block, static_cast<std::size_t>(n));
  return child.finish(so_far);
}

}  // namespace wine_support
