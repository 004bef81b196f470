#include "tests/windows/wine_support.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "tests/support/expected_text.h"

namespace wine_support {

using subprocess::Child;
using subprocess::Options;
using subprocess::Result;

namespace {

// Every test process talks to the run's one Wine server and prefix.
[[maybe_unused]] const bool wine_environment = [] {
  setenv("WINEPREFIX", WINE_PREFIX, 1);
  setenv("WINEARCH", "win32", 1);
  setenv("WINEDEBUG", "-all", 1);
  setenv("WINEDLLOVERRIDES", "mscoree,mshtml=", 1);
  return true;
}();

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

Options wine(std::vector<std::string> argv) {
  argv.insert(argv.begin(), "wine");
  return Options(std::move(argv), WINE_PATH);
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

std::string stream(std::size_t bytes) {
  std::string text;
  for (long i = 0; text.size() < bytes; ++i)
    text += std::to_string(i) + (i % 7 == 6 ? "\r\n" : " ");
  return text;
}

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

Result with_control_event(int event, std::vector<std::string> program,
                          const std::string& feed) {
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

}  // namespace wine_support
