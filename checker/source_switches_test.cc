#include "checker/source_switches.h"

#include <gtest/gtest.h>

#include "checker/layout_fix.h"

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

// The search steps over the text 32 bytes at a time: the word is found at
// every place, across the steps' edges and in the bytes after the last
// step, and "kl" alone or a word cut short is not taken for it.
TEST(SourceSwitches, FindTheirWordAnywhere) {
  using checker::find_switch_word;
  constexpr auto npos = std::string_view::npos;
  for (std::size_t size = 0; size < 110; ++size) {
    std::string filler(size, 'x');
    for (std::size_t at = 0; at < size; at += 3)
      filler[at] = at % 2 == 0 ? 'k' : 'l';
    EXPECT_EQ(find_switch_word(filler), npos) << size;
    for (std::size_t at = 0; at + 7 <= size; ++at) {
      std::string text = filler;
      text.replace(at, 7, "osklet:");
      EXPECT_EQ(find_switch_word(text), at) << size << " " << at;
      EXPECT_EQ(find_switch_word(text, at), at) << size << " " << at;
      EXPECT_EQ(find_switch_word(text, at + 1), npos) << size << " " << at;
      text[at + 6] = ';';
      EXPECT_EQ(find_switch_word(text), npos) << size << " " << at;
    }
  }
  EXPECT_EQ(find_switch_word("osklet", 0), npos);
  EXPECT_EQ(find_switch_word("osklet:", 9), npos);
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

// The ranges are what the fix leaves untouched: the lines switched off
// keep their bytes, the others are fixed.
TEST(SourceSwitches, KeepTheFixOffTheirLines) {
  const std::string text =
      "a  b -- osklet: ignore-line\n"
      "c  d\n"
      "-- osklet: off\n"
      "  \"usage:  x\"\t\n"
      "-- osklet: on\n"
      "e\tf\n";
  const std::vector<checker::LineRange> off = find_switches(text).ranges();
  const checker::TextFix fix = checker::fix_text(text, {}, off);
  EXPECT_EQ(checker::fixed_text(text, fix),
            "a  b -- osklet: ignore-line\n"
            "c d\n"
            "-- osklet: off\n"
            "  \"usage:  x\"\t\n"
            "-- osklet: on\n"
            "e f\n");
  EXPECT_EQ(fix.fixed, 2u);
  EXPECT_TRUE(fix.left.empty());
}

}  // namespace
