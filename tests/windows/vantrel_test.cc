// vantrel.exe end to end under Wine: the class text and usage line with CR
// LF line ends, and the notice for every console control event.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/windows/wine_support.h"

namespace {

using subprocess::Result;
using wine_support::class_text;
using wine_support::expect_prefix_and_notice;
using wine_support::kVantrelUsage;
using wine_support::run_silent;
using wine_support::with_control_event;

TEST(WindowsVantrel, WritesTheClassWithCrLf) {
  struct Case {
    std::vector<std::string> args;
    std::string expected;
  };
  // The first two names come out in upper case, the third in lower; a leading dash makes no
  // option, and a space inside an argument stays in the name.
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
  // Counts on both sides of the accepted three; the usage line goes to standard output with status
  // 0, not to stderr.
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

TEST(WindowsVantrel, AnswersControlEventsWithTheNotice) {
  // Three names of 10,000 bytes push the class text past 30,000, so that the event can catch the
  // program partway through writing it.
  const std::string name(10000, 'n');
  const std::string upper(10000, 'N');
  const std::string full = class_text(upper, upper, name);
  for (int event : {0, 1, 2}) {
    // The arguments have the opposite case to `full`, so even a cut-off prefix shows the
    // conversion.
    const Result r =
        with_control_event(event, {VANTREL_EXE, name, name, upper});
    // Ctrl-C (0) gives SIGINT, 2; Ctrl-Break (1) and close (2) both give SIGBREAK, 21.
    expect_prefix_and_notice(r, full, event == 0 ? 2 : 21);
  }
}

}  // namespace
