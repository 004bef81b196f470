// vantrel end to end: the real binary, its exact output bytes, status and
// silence on stderr.

#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "tests/support/notice_check.h"
#include "tests/support/subprocess.h"

namespace {

using subprocess::Child;

const std::string kUsage =
    "usage: vantrel <functor-class> <target-class> <function>\n";

std::string class_text(const std::string& functor, const std::string& target,
                       const std::string& function) {
  return "-- GUI functor (automatically generated)\n\nclass " + functor +
         "\ninherit PALOVEX_COMMAND[" + target +
         "]\ncreation make\nfeature execute is do parent." + function +
         " end\nend\n";
}

// Runs vantrel with stdin a pipe that stays open and never delivers: it
// must neither read nor wait on it.
subprocess::Result vantrel(std::vector<std::string> args,
                           std::string name = "vantrel") {
  args.insert(args.begin(), name);
  subprocess::Options options{args, VANTREL_PATH};
  Child child(options);
  return child.finish();
}

TEST(Vantrel, WritesTheClassForThreeNames) {
  struct Case {
    std::vector<std::string> args;
    std::string expected;
  };
  const Case cases[] = {
      {{"ok_Button", "main_window", "Do_Close"},
       class_text("OK_BUTTON", "MAIN_WINDOW", "do_close")},
      {{"", "", ""}, class_text("", "", "")},
      {{"-x", "two words", "\xE9t\xC9"}, class_text("-X", "TWO WORDS", "\xE9t\xC9")},
      {{"a", "b", "C"}, class_text("A", "B", "c")},
  };
  for (const Case& c : cases) {
    const subprocess::Result r = vantrel(c.args);
    EXPECT_EQ(r.out, c.expected);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
  }
}

TEST(Vantrel, AnyOtherCountGivesTheUsageLine) {
  const std::vector<std::vector<std::string>> cases = {
      {}, {"a"}, {"a", "b"}, {"a", "b", "c", "d"}, {"a", "b", "c", "d", "e"}};
  for (const auto& args : cases) {
    const subprocess::Result r = vantrel(args);
    EXPECT_EQ(r.out, kUsage) << args.size() << " arguments";
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
  }
  EXPECT_EQ(vantrel({}, "another-name").out, kUsage);
}

TEST(Vantrel, LongNamesGoThroughWhole) {
  const std::string name(100000, 'n');
  const std::string upper(100000, 'N');
  const subprocess::Result r = vantrel({name, name, upper});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.out == class_text(upper, upper, name));
}

// With names large enough to fill the pipe, vantrel is still writing when
// the signal comes: every handled signal gives the notice after a prefix.
TEST(Vantrel, AnswersItsFiveSignalsWithTheNotice) {
  const std::string name(100000, 'n');
  const std::string upper(100000, 'N');
  const std::string full = class_text(upper, upper, name);
  for (int signal : {SIGINT, SIGABRT, SIGTERM, SIGHUP, SIGQUIT}) {
    Child child({{"vantrel", name, name, upper}, VANTREL_PATH});
    const std::string start = subprocess::read_some(child.out(), 5000);
    ASSERT_FALSE(start.empty());
    kill(child.pid(), signal);
    const subprocess::Result r = child.finish(start);
    EXPECT_EQ(r.status, 1) << "signal " << signal;
    const auto cut = notice_check::split(r.out);
    ASSERT_TRUE(cut.has_value()) << "signal " << signal;
    EXPECT_EQ(cut->signal, signal);
    EXPECT_TRUE(full.compare(0, cut->before.size(), cut->before) == 0);
    EXPECT_LT(cut->before.size(), full.size());
  }
}

}  // namespace
