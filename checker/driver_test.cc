#include "checker/driver.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "checker/text_scan.h"
#include "checker/window_choice.h"
#include "tests/support/fake_frame.h"
#include "tests/support/reference_check.h"

namespace {

struct Outcome {
  std::string output;
  int status = 0;  // 0 when run returned
  std::string message;
};

Outcome run_checker(std::vector<std::string_view> arguments,
                std::vector<std::string> blocks, int error = 0) {
  fake_frame::reset();
  fake_frame::set_input(std::move(blocks), error);
  checker::CheckerState state;
  checker::InputStream input(false);
  checker::LineBuffer line;
  EXPECT_TRUE(line.create());
  arguments.insert(arguments.begin(), "osklet");
  Outcome result;
  try {
    checker::run(state, arguments, input, line);
  } catch (const fake_frame::Exit& exit) {
    result.status = exit.status;
    result.message = exit.message;
  }
  result.output = fake_frame::output();
  return result;
}

TEST(CheckerRun, AnyArgumentGivesTheUsageLineWithoutReading) {
  for (std::vector<std::string_view> args :
       {std::vector<std::string_view>{""}, {"-h"}, {"a", "b", "c"}}) {
    const Outcome r = run_checker(args, {"a\tb\tc  d\n"});
    EXPECT_EQ(r.output, "usage: osklet <in\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(fake_frame::reads(), 0);
  }
}

TEST(CheckerRun, NumbersEveryLineFromOne) {
  std::string input(304, '\n');
  input += "a  b\n--\na  b";
  const Outcome r = run_checker({}, {input.substr(0, 4096)});
  EXPECT_EQ(r.output,
            "-:305:3:double spaces\n"
            "-:307:3:double spaces\n");
}

// A block of 4096 line feeds after a block that ends in the middle of a
// line: the windows' line-feed counts, which each vector window keeps in a
// byte per lane over a run of quiet windows, must not overflow, with each
// window forced in turn (osklet itself uses the widest).
TEST(CheckerRun, CountsTheLinesOfABlockOfLineFeedsInEveryWindow) {
  std::string first;
  for (int i = 0; i < 2047; ++i)
    first += "y\n";
  first += "\nx";
  ASSERT_EQ(first.size(), 4096u);
  const std::vector<std::string> blocks = {first, std::string(4096, '\n'),
                                           "a\tb\n"};
  const checker::WindowKind in_use = checker::window_in_use();
  for (const checker::WindowKind window : checker::usable_windows()) {
    checker::use_window(window);
    EXPECT_EQ(run_checker({}, blocks).output,
              "-:6145:2:tab(s) not at the beginning of line\n")
        << checker::window_name(window) << " window";
  }
  checker::use_window(in_use);
}

// More than 8 KiB of line feeds at once, as check_whole_lines is given
// them where a text comes whole: past the 127 quiet windows after which
// the AVX2 window must sum its counts, and the 63 of SSE2's.
TEST(CheckWholeLines, CountsLongRunsOfLineFeedsInEveryWindow) {
  const checker::WindowKind in_use = checker::window_in_use();
  for (const std::size_t feeds : {8191, 8192, 8193, 8256, 20000}) {
    const std::string text = std::string(feeds, '\n') + "a\tb\n";
    for (const checker::WindowKind window : checker::usable_windows()) {
      checker::use_window(window);
      fake_frame::reset();
      checker::CheckerState state;
      state.line_number = 1;
      checker::FrameOutput out;
      EXPECT_EQ(checker::check_whole_lines(state, text, out), text.size());
      EXPECT_EQ(fake_frame::output(),
                "-:" + std::to_string(feeds + 1) +
                    ":2:tab(s) not at the beginning of line\n")
          << feeds << " line feeds, " << checker::window_name(window)
          << " window";
    }
  }
  checker::use_window(in_use);
}

TEST(CheckerRun, ALongLineIsOneLine) {
  std::string input(100000, 'x');
  input += "\tx\ny\tz\n";
  std::vector<std::string> blocks;
  for (std::size_t at = 0; at < input.size(); at += 4096)
    blocks.push_back(input.substr(at, 4096));
  const Outcome r = run_checker({}, blocks);
  EXPECT_EQ(r.output,
            "-:1:100001:tab(s) not at the beginning of line\n"
            "-:2:2:tab(s) not at the beginning of line\n");
}

TEST(CheckerRun, AReadErrorFailsAfterWhatWasFound) {
  const Outcome r = run_checker({}, {"a  b\n", "c  d"}, /*error=*/9);
  EXPECT_EQ(r.output, "-:1:3:double spaces\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.message, "osklet: cannot read standard input: test error");
}

// Whole inputs, mostly quiet lines with faults here and there, CR LF and
// LF, the odd Ctrl-Z and long line, cut into blocks of every size, on
// every window: the lines stepped over, the lines checked where they lie,
// carried into the next block or held in the line buffer must together
// give exactly the diagnostics of a plain byte walk.
TEST(CheckerRun, AgreesWithAByteWalkForEverySplitOfTheInput) {
  std::mt19937 random(4242);
  const std::string pieces[] = {"feature", " ", "\t", "\n", "\r\n", "--",
                                "x", "  ", "\t\t", "\r", "-", "end"};
  const int weights[] = {6, 6, 3, 5, 2, 1, 6, 1, 1, 1, 1, 3};
  // Lines of hundreds of bytes: longer than what a block carries over.
  const int long_lines[] = {60, 60, 3, 1, 1, 1, 60, 1, 1, 1, 1, 30};
  std::discrete_distribution<int> pick(std::begin(weights), std::end(weights));
  std::discrete_distribution<int> pick_long(std::begin(long_lines),
                                            std::end(long_lines));
  const checker::WindowKind in_use = checker::window_in_use();
  for (int i = 0; i < 300; ++i) {
    std::string input;
    const int count = static_cast<int>(random() % 2000);
    for (int k = 0; k < count; ++k)
      input += pieces[i % 3 == 0 ? pick_long(random) : pick(random)];
    if (random() % 8 == 0)
      input.insert(random() % (input.size() + 1), 1, '\x1A');
    std::vector<std::string> blocks;
    for (std::size_t at = 0; at < input.size();) {
      const std::size_t size = std::min<std::size_t>(
          input.size() - at, 1 + random() % (random() % 2 ? 4096 : 40));
      blocks.push_back(input.substr(at, size));
      at += size;
    }
    const std::string expected = reference_check::file_diagnostics(input);
    for (const checker::WindowKind window : checker::usable_windows()) {
      checker::use_window(window);
      const Outcome r = run_checker({}, blocks);
      ASSERT_EQ(r.status, 0);
      ASSERT_EQ(r.output, expected)
          << "input of " << input.size() << " bytes in " << blocks.size()
          << " blocks, " << checker::window_name(window) << " window";
    }
  }
  checker::use_window(in_use);
}

}  // namespace
