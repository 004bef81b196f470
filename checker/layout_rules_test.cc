/*
 * Feeds short lines and numbers to the checker and compares the text that comes out with text
 * built here. Simple cases go through checked, which clears the fake frame, runs one line with a
 * new state and output, and reads the frame back; diagnostics builds the text to match. Tests for
 * what could carry over between lines keep one output or one state across calls, and StringOutput
 * serves as an output with a name.
 */
#include "checker/layout_rules.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/fake_frame.h"
#include "tests/support/fix_properties.h"

namespace {

using checker::CheckerState;

// Lines are written with ⇥ for a tab and · for a space.
std::string line(std::string_view shown) {
  return fix_properties::bytes_of(shown);
}

std::string checked(std::int64_t number, const std::string& bytes) {
  // The frame's text outlives this function, so without the reset it would still hold what an
  // earlier test wrote.
  fake_frame::reset();
  CheckerState state;
  state.line_number = number;
  checker::FrameOutput out;
  checker::check_line(state, bytes, out);
  return fake_frame::output();
}

struct Expected {
  // Counted from 1, with a tab as one column: in ⇥foo⇥bar the second tab is at 5.
  int column;
  char rule;  // 't' for the tab rule, 'd' for the double-space rule
};

std::string diagnostics(std::int64_t number, std::vector<Expected> faults) {
  std::string text;
  for (const Expected& f : faults)
    text += "-:" + std::to_string(number) + ":" + std::to_string(f.column) +
            ":" +
            (f.rule == 't' ? "tab(s) not at the beginning of line"
                           : "double spaces") +
            "\n";
  return text;
}

TEST(CheckLine, ReportsExactlyTheFaultsOfTheRules) {
  struct Case {
    std::string line;
    std::vector<Expected> faults;
  };
  // The length 11 is given because the literal begins with NULs; it counts bytes before
  // translation: 2 NULs, two · of 2 bytes, 2 single bytes and a ⇥ of 3. In x··--·a··b⇥⇥c the
  // spaces at 8 and 9 come after the comment's start, and the tab run is reported once, at 11.
  const Case cases[] = {
      {"", {}},
      {"⇥", {}},
      {"·", {}},
      {"⇥⇥foo", {}},
      {"⇥foo⇥bar", {{5, 't'}}},
      {"foo⇥⇥⇥bar", {{4, 't'}}},
      {"·⇥x", {{2, 't'}}},
      {"x⇥·⇥", {{2, 't'}, {4, 't'}}},
      {"⇥·⇥", {{3, 't'}}},
      {"a··b", {{3, 'd'}}},
      {"a···b", {{3, 'd'}, {4, 'd'}}},
      {"····x", {{2, 'd'}, {3, 'd'}, {4, 'd'}}},
      {"x··", {{3, 'd'}}},
      {"⇥··", {{3, 'd'}}},
      {"x·--·a··b", {}},
      {"x··--·a··b⇥⇥c", {{3, 'd'}, {11, 't'}}},
      {"--·x⇥y", {{5, 't'}}},
      {"\"--\"··x", {}},
      {"-⇥-·-··", {{2, 't'}, {7, 'd'}}},
      {"---··x", {}},
      {std::string("\0\0··\x80\x80⇥", 11), {{4, 'd'}, {7, 't'}}},
      {"\xFF··\xFF⇥\r··", {{3, 'd'}, {5, 't'}, {8, 'd'}}},
      {"if·x·then⇥y", {{10, 't'}}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(checked(7, line(c.line)), diagnostics(7, c.faults))
        << "line: " << c.line;
}

TEST(CheckLine, NamesTheLineItWasGiven) {
  EXPECT_EQ(checked(305, line("a··b")), diagnostics(305, {{3, 'd'}}));
  // This is 2^32 + 2, which would come out as 2 if it passed through 32 bits.
  EXPECT_EQ(checked(4294967298, line("a··b")),
            diagnostics(4294967298, {{3, 'd'}}));
}

// One output numbers each line right, wherever the line it reported on
// last was: in the same hundred, across one, a digit longer or shorter.
TEST(CheckLine, NamesEachLineWhereverTheLastOneWas) {
  const std::int64_t numbers[] = {3,   9,   10,    11,    11,   98,
                                  99,  100, 150,   199,   201,  9999,
                                  1,   12,  10000, 10090, 10099, 2147483647,
                                  2147483648, 2147483699, 7, 99999999,
                                  100000000, 100000001};
  fake_frame::reset();
  checker::FrameOutput out;
  std::string expected;
  for (const std::int64_t number : numbers) {
    // The state is new in each round while the output stays, so only the output can carry
    // something over.
    CheckerState state;
    state.line_number = number;
    checker::check_line(state, line("a⇥b"), out);
    expected += diagnostics(number, {{2, 't'}});
  }
  EXPECT_EQ(fake_frame::output(), expected);
}

TEST(CheckLine, ACommentEndsWithItsLine) {
  fake_frame::reset();
  CheckerState state;
  checker::FrameOutput out;
  state.line_number = 7;
  checker::check_line(state, "--", out);
  state.line_number = 8;
  checker::check_line(state, line("a··b"), out);
  EXPECT_EQ(fake_frame::output(), diagnostics(8, {{3, 'd'}}));
}

// An output of its own, as osklet-files gives each file: every line begins
// with the name, however long.
class StringOutput final : public checker::DiagnosticOutput {
 public:
  explicit StringOutput(std::string_view name) : DiagnosticOutput(name) {}
  std::string text;

 private:
  // The size is room, not the final length: the text grows by it, then is cut at the end the maker
  // returns. With 10 bytes held and a size of 40, a maker that writes 25 leaves 35.
  void write_made(std::size_t size, Maker make, const void* context) override {
    const std::size_t before = text.size();
    text.resize(before + size);
    // Taken after the resize, which may move the text.
    const char* end = make(text.data() + before, context);
    text.resize(static_cast<std::size_t>(end - text.data()));
  }
};

TEST(CheckLine, WritesTheOutputsNameFirstInEveryLine) {
  for (const std::string& name :
       {std::string("src/a.e"), std::string(5000, 'n'), std::string("x")}) {
    StringOutput out(name);
    CheckerState state;
    state.line_number = 12;
    checker::check_line(state, line("a··b⇥c"), out);
    state.line_number = 2147483648;
    checker::check_line(state, line("x⇥y"), out);
    EXPECT_EQ(out.text, name + ":12:3:double spaces\n" + name + ":12:5:" +
                            std::string(checker::kTabMessage) + "\n" + name +
                            ":2147483648:2:" +
                            std::string(checker::kTabMessage) + "\n")
        << "name of " << name.size() << " bytes";
  }
}

TEST(WriteNumber, WritesPlainDecimal) {
  const std::pair<std::int64_t, std::string> cases[] = {
      {0, "0"},
      {7, "7"},
      {305, "305"},
      {-120, "-120"},
      // every length of the eight-digit way, and the first past it
      {9, "9"},
      {10, "10"},
      {99, "99"},
      {1000, "1000"},
      {9999, "9999"},
      {10000, "10000"},
      {100001, "100001"},
      {1000000, "1000000"},
      {12345678, "12345678"},
      {99999999, "99999999"},
      {100000000, "100000000"},
      {INT32_MAX, "2147483647"},
      {INT32_MIN, "-2147483648"},
      {INT64_MAX, "9223372036854775807"},
      {INT64_MIN, "-9223372036854775808"},
  };
  for (const auto& [value, text] : cases) {
    // The longest text, INT64_MIN, fills all 20 bytes. From 0 to 99999999 write_number copies 8
    // bytes whatever the length: 305 is followed by five zero bytes, so only the returned end
    // tells where the text stops.
    char buffer[20];
    const char* end = checker::write_number(buffer, value);
    EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(end - buffer)),
              text);
  }
}

}  // namespace
