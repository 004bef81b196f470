// vantrel end to end: the real binary, its exact output bytes, status and
// silence on stderr.

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "tests/support/expected_text.h"
#include "tests/support/interrupt_trials.h"
#include "tests/support/subprocess.h"

namespace {

using subprocess::Child;

const std::string kUsage =
    "usage: vantrel <functor-class> <target-class> <function>\n";

using expected_text::functor_class;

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
       functor_class("OK_BUTTON", "MAIN_WINDOW", "do_close")},
      {{"", "", ""}, functor_class("", "", "")},
      {{"-x", "two words", "\xE9t\xC9"}, functor_class("-X", "TWO WORDS", "\xE9t\xC9")},
      {{"a", "b", "C"}, functor_class("A", "B", "c")},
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
  EXPECT_TRUE(r.out == functor_class(upper, upper, name));
}

// A full disk, no stdout at all, a reader that is gone: the class text is
// lost without a word, and the status stays 0.
TEST(Vantrel, WriteFailuresLeaveStatusZero) {
  int reader_gone[2];
  ASSERT_EQ(pipe(reader_gone), 0);
  close(reader_gone[0]);
  const int full = open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  for (int out : {full, reader_gone[1], subprocess::kClosed}) {
    subprocess::Options options{{"vantrel", "a", "b", "c"}, VANTREL_PATH};
    options.out = out;
    Child child(options);
    const subprocess::Result r = child.finish();
    EXPECT_EQ(r.signal, 0) << "stdout " << out;
    EXPECT_EQ(r.status, 0) << "stdout " << out;
    EXPECT_EQ(r.err, "") << "stdout " << out;
  }
  close(full);
  close(reader_gone[1]);
}

// With names large enough to fill the pipe, vantrel is still writing when
// the signal comes: reading stops at a random point, and once vantrel is
// held up in a write it gets one of its five signals. Every run must give
// a prefix of the class text, then the notice, status 1, empty stderr.
TEST(Vantrel, AnswersItsFiveSignalsWithTheNotice) {
  const unsigned seed = interrupt_trials::seed();
  SCOPED_TRACE("INTERRUPT_SEED=" + std::to_string(seed));
  std::mt19937 random(seed);
  const std::string name(100000, 'n');
  const std::string upper(100000, 'N');
  const std::string full = functor_class(upper, upper, name);
  const subprocess::Options tool{{"vantrel", name, name, upper}, VANTREL_PATH};
  const int signals[] = {SIGINT, SIGABRT, SIGTERM, SIGHUP, SIGQUIT};
  interrupt_trials::Tally tally;
  for (int trial = 0; trial < 50; ++trial) {
    const int signal = signals[trial % 5];
    // Far enough from the end that more than a pipe's worth is left.
    const std::size_t stop = random() % (full.size() - 3 * 65536) + 1;
    const std::string fault = interrupt_trials::check(
        interrupt_trials::stopped_pipe(tool, signal, stop), full, tally);
    EXPECT_EQ(fault, "") << "trial " << trial;
  }
  std::printf("%s\n", interrupt_trials::summary(tally).c_str());
  EXPECT_EQ(tally.interrupted, 50);
  EXPECT_GT(tally.inside_a_block, 0);
}

}  // namespace
