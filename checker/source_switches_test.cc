#include "checker/source_switches.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using checker::find_switches;
using checker::SwitchedLines;

// The lines of `text` that are off, up to line `upto`.
std::vector<std::int64_t> off_lines(const std::string& text,
                                    std::int64_t upto = 12) {
  const SwitchedLines lines = find_switches(text);
  std::vector<std::int64_t> off;
  for (std::int64_t n = 1; n <= upto; ++n)
    if (lines.off(n))
      off.push_back(n);
  return off;
}

TEST(SourceSwitches, TurnOffTheLinesTheySay) {
  struct Case {
    std::string text;
    std::vector<std::int64_t> off;
  };
  const Case cases[] = {
      {"", {}},
      {"x  y\n", {}},
      {"x  y -- osklet: ignore-line\nz  w\n", {1}},
      {"a\nb  c\t-- osklet: ignore-line\n", {2}},
      {"a\n-- osklet: off\nb  c\n-- osklet: on\nd  e\n", {2, 3, 4}},
      // An "off" without an "on" holds to the end.
      {"a\n\t-- osklet: off\nb\n", {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
      // Tabs and spaces before and after, CR LF, no blank between the words.
      {"a\r\n \t -- osklet: off \t\r\nb\r\n--osklet:on\r\nc\r\n", {2, 3, 4}},
      {"a\n--\tosklet:\toff\nb\n-- osklet: on\n", {2, 3, 4}},
      // An "on" with no "off" before it, and a second "off", change
      // nothing.
      {"-- osklet: on\na\n-- osklet: off\nb\n-- osklet: off\nc\n-- osklet: "
       "on\nd\n",
       {3, 4, 5, 6, 7}},
      // An ignore-line within what is off, and two in a row.
      {"-- osklet: off\na -- osklet: ignore-line\n-- osklet: on\nb -- "
       "osklet: ignore-line\nc -- osklet: ignore-line\n",
       {1, 2, 3, 4, 5}},
      // The last line, without a line end.
      {"a\nb  c -- osklet: ignore-line", {2}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(off_lines(c.text), c.off) << testing::PrintToString(c.text);
}

TEST(SourceSwitches, AreCommentsWithExactlyTheirWords) {
  const std::string cases[] = {
      // Misspelt, another case, more words, another dash.
      "x -- osklet: ignore-lines\n",
      "x -- osklet: ignoreline\n",
      "x -- Osklet: ignore-line\n",
      "x -- osklet ignore-line\n",
      "x -- osklet: ignore-line here\n",
      "x --- osklet: ignore-line\n",
      "x -- -- osklet: ignore-line\n",
      "-- osklet: of\nx\n",
      "-- osklet: off!\nx\n",
      "-- osklet: OFF\nx\n",
      // "off" and "on" stand alone on their lines.
      "x -- osklet: off\ny\n",
      "x\n;-- osklet: off\ny\n",
      // A CR that no LF follows is a byte of the line.
      "-- osklet: off\r",
      // Inside literals: a basic string, one continued on the next line, a
      // verbatim string, with and without a run before its bracket.
      "s := \"-- osklet: ignore-line\"\n",
      "s := \"a%\n\t%-- osklet: off%\n\t%b\"\nx\n",
      "s := \"[\n-- osklet: off\n]\"\nx\n",
      "s := \"ab{\n-- osklet: off\n}ab\"\nx\n",
      "s := \"[\n\t-- osklet: off\n",  // never closed: to the end
  };
  for (const std::string& text : cases)
    EXPECT_EQ(off_lines(text), std::vector<std::int64_t>{})
        << testing::PrintToString(text);
}

// What the lexer takes for a literal decides: a character constant holding
// a quote ends where it does, and a switch after a string closed on an
// earlier line counts.
TEST(SourceSwitches, FollowTheLiteralsBeforeThem) {
  EXPECT_EQ(off_lines("c := '\"' -- osklet: ignore-line\n"),
            (std::vector<std::int64_t>{1}));
  EXPECT_EQ(off_lines("s := \"[\nx\n]\"\n-- osklet: off\ny\n", 6),
            (std::vector<std::int64_t>{4, 5, 6}));
  EXPECT_EQ(off_lines("s := \"%\"\" -- osklet: ignore-line\n"),
            (std::vector<std::int64_t>{1}));
  // The word in a string, then a real switch on a later line.
  EXPECT_EQ(off_lines("s := \"osklet: off\"\nx -- osklet: ignore-line\n"),
            (std::vector<std::int64_t>{2}));
}

TEST(SourceSwitches, TellTheirRanges) {
  const SwitchedLines lines = find_switches(
      "a -- osklet: ignore-line\n-- osklet: off\nb\n-- osklet: on\n"
      "-- osklet: off\n");
  using Range = SwitchedLines::Range;
  EXPECT_EQ(lines.ranges(),
            (std::vector<Range>{{1, 1}, {2, 4}, {5, SwitchedLines::kNoEnd}}));
  EXPECT_TRUE(find_switches("a\n").empty());
  EXPECT_TRUE(find_switches("-- osklet: on\n").empty());
}

}  // namespace
