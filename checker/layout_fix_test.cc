#include "checker/layout_fix.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "checker/checker_state.h"
#include "checker/fault_list.h"
#include "checker/layout_rules.h"
#include "checker/text_line.h"
#include "tests/support/fix_properties.h"

namespace {

// Texts are written with ⇥ for a tab and · for a space.
std::string bytes(std::string_view shown) {
  return fix_properties::bytes_of(shown);
}

using fix_properties::shown;

struct Case {
  const char* text;
  const char* fixed;  // nullptr: unchanged
  std::size_t left = 0;
  int tab_width = 4;
};

void expect_cases(std::span<const Case> cases) {
  for (const Case& c : cases) {
    const std::string text = bytes(c.text);
    const checker::TextFix fix = checker::fix_text(text, {c.tab_width});
    const std::string expected = c.fixed == nullptr ? text : bytes(c.fixed);
    EXPECT_EQ(shown(checker::fixed_text(text, fix)), shown(expected))
        << "text " << c.text << " at a tab width of " << c.tab_width;
    EXPECT_EQ(fix.left.size(), c.left) << "faults left in " << c.text;
    EXPECT_EQ(fix.runs.empty(), c.fixed == nullptr) << c.text;
  }
}

TEST(LayoutFix, RewritesEachRunThatHoldsAFault) {
  const Case cases[] = {
      {"····x", "⇥x"},
      {"⇥··x", "⇥⇥x"},
      {"·⇥x", "⇥x"},
      {"⇥·x", nullptr},
      {"x··:=⇥y", "x·:=·y"},
      {"x⇥⇥--·a··b", "x·--·a··b"},
      {"x⇥--⇥note⇥here", "x·--··note····here"},
      {"x·\"a··b\"··--·c", "x·\"a··b\"·--·c", 1},
      {"f·(a,·b)··\n··", "f·(a,·b)\n"},
      {"a·-⇥-·b", "a·-·-·b"},
      // Leading runs: the fewest tabs that reach their width.
      {"··⇥x", "⇥x"},
      {"···⇥⇥x", "⇥⇥x"},
      {"·····x", "⇥⇥x"},
      {"··x", "⇥x"},
      {"·x", nullptr},
      {"⇥⇥x", nullptr},
      {"··--·note", "⇥--·note"},
      // Runs that end their line, and lines of nothing but blanks.
      {"x⇥", "x"},
      {"x·", nullptr},
      {"x·⇥", "x"},
      {"⇥⇥", nullptr},
      {"⇥·⇥", ""},
      {"·", nullptr},
      {"x·--·a⇥", "x·--·a"},
      {"x··\ny", "x\ny"},
      // Runs in a comment: their width in spaces; other runs: one space.
      {"--·a·⇥b", "--·a····b"},
      {"x·--·a··b⇥c", "x·--·a··b···c"},
      {"\"--\"··x⇥y", "\"--\"··x·y"},
      {"---··x⇥y", "---··x··y"},
      {"a⇥-·-⇥b", "a·-·-·b"},
      // Widths count characters: UTF-8 continuation bytes take none.
      {"é·--⇥x⇥y", "é·--····x···y"},
      {"€⇥--⇥x", "€·--··x"},
      {"\x80\x80⇥--⇥x", "\x80\x80·--··x"},
      {"\xFF⇥--⇥x", "\xFF·--··x"},
      {"a\xFF··x", "a\xFF·x"},
      // Another tab width.
      {"····x", "⇥x", 0, 8},
      {"········x", "⇥x", 0, 8},
      {"⇥··x", "⇥⇥x", 0, 8},
      {"········⇥x", "⇥⇥x", 0, 8},
      {"x⇥--⇥note⇥here", "x·--······note····here", 0, 8},
      {"··x", "⇥⇥x", 0, 1},
  };
  expect_cases(cases);
}

TEST(LayoutFix, LeavesLiteralsAndTheirFaults) {
  const Case cases[] = {
      {"c·:=·'⇥'⇥⇥x", "c·:=·'⇥'·x", 1},
      {"'%''··x", "'%''·x"},
      {"'%/9/'··'·'", "'%/9/'·'·'"},
      {"''··x", nullptr, 1},
      {"x·'ab··c\na··b", "x·'ab··c\na·b", 1},
      {"\"a%\"··b\"··x", "\"a%\"··b\"·x", 1},
      {"\"%/34/\"··x", "\"%/34/\"·x"},
      {"\"%/··\"··x", nullptr, 2},
      {"x·\"ab··c\na··b", "x·\"ab··c\na·b", 1},
      // A string continued on the next line, after its blanks and a %.
      {"s·:=·\"ab%··\n⇥⇥%c··d\"··x", "s·:=·\"ab%··\n⇥⇥%c··d\"·x", 2},
      {"\"ab%\n····x", "\"ab%\n⇥x"},
      {"\"ab%\n··%·x\"", nullptr, 1},
      // Verbatim strings, with and without a run before the bracket.
      {"s·:=·\"[\n⇥⇥a··b⇥c\n⇥]\"··--·x", "s·:=·\"[\n⇥⇥a··b⇥c\n⇥]\"·--·x",
       2},
      {"\"ab{\n··x··y\n]ab\"··\n}ab\"⇥x", "\"ab{\n··x··y\n]ab\"··\n}ab\"·x",
       3},
      {"\"[··\nnever·closed··", nullptr, 2},
      {"\"[a]\"··x", "\"[a]\"·x"},
  };
  expect_cases(cases);
}

TEST(LayoutFix, KeepsLineEndsMarksAndWhatFollowsACtrlZ) {
  const Case cases[] = {
      {"····x\r\n··y··\r\nz", "⇥x\r\n⇥y\r\nz"},
      {"x··\r\n", "x\r\n"},
      {"··\r\n", "\r\n"},
      // A CR not before a LF is an ordinary byte, the last one too.
      {"x··\ry", "x·\ry"},
      {"x··\r", "x·\r"},
      {"x⇥\r\r\n", "x·\r\r\n"},
      // A Ctrl-Z ends the part that is fixed.
      {"····x\n··\x1A····y\n", "⇥x\n\x1A····y\n"},
      {"x··\x1A··", "x\x1A··"},
      {"\x1A····x", nullptr},
      // The run right after a mark that begins the text is left.
      {"\xEF\xBB\xBF····x\n····y", "\xEF\xBB\xBF····x\n⇥y", 3},
      {"\xEF\xBB\xBF⇥x", nullptr, 1},
      {"\xEF\xBB\xBF··", nullptr, 1},
      {"\xEF\xBB\xBFx··y", "\xEF\xBB\xBFx·y"},
      {"x\n\xEF\xBB\xBF··y", "x\n\xEF\xBB\xBF·y"},
      {"\xEF\xBB\xBF⇥--⇥x", "\xEF\xBB\xBF⇥--······x", 1, 8},
      // No final line end stays so; a final one stays too.
      {"x··", "x"},
      {"x··\n", "x\n"},
      {"", nullptr},
  };
  expect_cases(cases);
}

// The runs of a fix, with their lines, columns and faults as the reports
// and the language server take them.
TEST(LayoutFix, TellsEachRunWhereItIsAndTheFaultsItHolds) {
  const std::string text = bytes("a\nx··y⇥z\n····w\n\"··\"⇥··v");
  const checker::TextFix fix = checker::fix_text(text, {});
  ASSERT_EQ(fix.runs.size(), 4u);
  struct Expected {
    std::size_t offset, length;
    std::string replacement;
    std::int64_t line;
    std::int32_t column, first_fault;
    std::size_t faults;
  };
  const Expected expected[] = {
      {3, 2, " ", 2, 2, 3, 1},
      {6, 1, " ", 2, 5, 5, 1},
      {9, 4, "\t", 3, 1, 2, 3},
      {19, 3, " ", 4, 5, 5, 2},
  };
  for (std::size_t i = 0; i < fix.runs.size(); ++i) {
    const checker::TextRun& run = fix.runs[i];
    EXPECT_EQ(run.offset, expected[i].offset) << i;
    EXPECT_EQ(run.length, expected[i].length) << i;
    EXPECT_EQ(run.replacement(), expected[i].replacement) << i;
    EXPECT_EQ(run.line_number, expected[i].line) << i;
    EXPECT_EQ(run.column, expected[i].column) << i;
    EXPECT_EQ(run.first_fault_column, expected[i].first_fault) << i;
    EXPECT_EQ(run.faults, expected[i].faults) << i;
  }
  EXPECT_EQ(fix.fixed, 7u);
  // The string's double space, where it stands in the fixed line.
  ASSERT_EQ(fix.left.size(), 1u);
  EXPECT_EQ(fix.left[0].line_number, 4);
  EXPECT_EQ(fix.left[0].column, 3);
  EXPECT_FALSE(fix.left[0].tab);
}

TEST(LayoutFix, LeftFaultsStandWhereTheFixedLineHasThem) {
  const std::string text = bytes("x··=⇥\"a⇥b\"⇥⇥'⇥'··--\"c··\"⇥d");
  const checker::TextFix fix = checker::fix_text(text, {});
  EXPECT_EQ(shown(checker::fixed_text(text, fix)),
            "x·=·\"a⇥b\"·'⇥'·--\"c··\"··d");
  ASSERT_EQ(fix.left.size(), 2u);
  EXPECT_EQ(fix.left[0].column, 7);
  EXPECT_TRUE(fix.left[0].tab);
  EXPECT_EQ(fix.left[1].column, 12);
  EXPECT_TRUE(fix.left[1].tab);
}

TEST(LayoutFix, LeavesTheLinesAskedForUntouched) {
  const std::string text = bytes("··a\n··b\n\"··\"\n··c\n··d\n··e");
  const checker::LineRange untouched[] = {{2, 3}, {5, 5}};
  const checker::TextFix fix = checker::fix_text(text, {}, untouched);
  EXPECT_EQ(shown(checker::fixed_text(text, fix)),
            "⇥a\n··b\n\"··\"\n⇥c\n··d\n⇥e");
  EXPECT_EQ(fix.fixed, 3u);
  EXPECT_TRUE(fix.left.empty());
}

// The fix on random texts, for every tab width, against what it promises;
// the checker that finds the faults left is the plain reference, the lexer
// that finds the literals the plain one of the tests.
TEST(LayoutFix, KeepsItsPromisesOnRandomTexts) {
  std::mt19937 random(25);
  for (int round = 0; round < 4000; ++round) {
    const std::string text = fix_properties::random_text(random);
    const int tab_width = round % 3 == 0 ? 4 : 1 + round % 16;
    ASSERT_EQ(fix_properties::broken_promise(text, tab_width), "")
        << "text " << shown(text) << "\nat a tab width of " << tab_width;
  }
}

// A text read line by line, as a file's report reads it, is fixed as the
// whole of it is.
TEST(LayoutFix, LineByLineAsTheWholeText) {
  std::mt19937 random(26);
  for (int round = 0; round < 2000; ++round) {
    const std::string text = fix_properties::random_text(random);
    const checker::TextFix whole = checker::fix_text(text, {8});
    const std::string_view part(text.data(), whole.fixed_part);
    checker::LiteralLexer lexer;
    checker::FaultList faults;
    std::string result;
    std::size_t fixed = 0;
    std::size_t left = 0;
    for (std::size_t at = 0, number = 1;; ++number) {
      const checker::TextLine line = checker::text_line(part, at);
      const std::string_view bytes = part.substr(at, line.end - at);
      // Every line goes through the lexer, those without faults too.
      const checker::LineLexis& lexis = lexer.read(bytes);
      faults.clear();
      checker::CheckerState state;
      state.line_number = static_cast<std::int64_t>(number);
      checker::check_line(state, bytes, faults);
      checker::LineFixBuilder builder(bytes, lexis, {8}, number == 1);
      std::size_t kept = 0;  // the line's bytes are in `result` up to here
      for (const checker::Fault& fault : faults.faults()) {
        const checker::LineFixBuilder::Step step = builder.add(fault);
        switch (step.what) {
          case checker::LineFixBuilder::Step::What::begins_run:
            result.append(bytes.substr(kept, step.run.begin - kept));
            result.append(step.run.count, step.run.fill);
            kept = step.run.end;
            ++fixed;
            break;
          case checker::LineFixBuilder::Step::What::in_run:
            ++fixed;
            break;
          case checker::LineFixBuilder::Step::What::left:
            ++left;
            break;
        }
      }
      result.append(bytes.substr(kept));
      result += part.substr(line.end, line.next - line.end);
      if (line.next == part.size())
        break;
      at = line.next;
    }
    result += text.substr(part.size());
    ASSERT_EQ(shown(result), shown(checker::fixed_text(text, whole)))
        << shown(text);
    ASSERT_EQ(fixed, whole.fixed) << shown(text);
    ASSERT_EQ(left, whole.left.size()) << shown(text);
  }
}

}  // namespace
