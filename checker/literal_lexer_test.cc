#include "checker/literal_lexer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/support/lexis_classes.h"
#include "tests/support/reference_lexer.h"

namespace {

using checker::LineLexis;

// A line as shown, ⇥ for a tab and · for a space, and where each shown
// character's bytes begin.
struct Shown {
  std::string bytes;
  std::vector<std::size_t> starts;
};

Shown shown(std::string_view text) {
  Shown s;
  for (std::size_t i = 0; i < text.size();) {
    s.starts.push_back(s.bytes.size());
    if (text.substr(i, 3) == "⇥") {
      s.bytes += '\t';
      i += 3;
    } else if (text.substr(i, 2) == "·") {
      s.bytes += ' ';
      i += 2;
    } else {
      const auto lead = static_cast<unsigned char>(text[i]);
      const std::size_t n = lead >= 0xF0   ? 4
                            : lead >= 0xE0 ? 3
                            : lead >= 0xC2 ? 2
                                           : 1;
      s.bytes += text.substr(i, n);
      i += n;
    }
  }
  return s;
}

// The lexis of a line as one letter for each shown character: L in a
// literal, C in the comment, . else.
std::string marks(const Shown& line, const LineLexis& lexis) {
  std::string m;
  for (const std::size_t at : line.starts) {
    if (lexis.in_literal(at))
      m += 'L';
    else if (lexis.comment != LineLexis::npos && at >= lexis.comment)
      m += 'C';
    else
      m += '.';
  }
  return m;
}

struct Line {
  const char* text;
  const char* marks;
};

// Each case is a text, line by line, read from its start.
TEST(LiteralLexer, FindsTheLiteralsAndCommentOfEachLine) {
  const std::vector<std::vector<Line>> cases = {
      // Code and comments.
      {{"x·:=·y", "......"}},
      {{"x·--·a", "..CCCC"}},
      {{"---·x", "CCCCC"}},
      {{"a·-⇥-·b", "......."}},
      {{"--", "CC"}, {"a··b", "...."}},
      // Basic strings.
      {{"x·\"a··b\"··--·c", "..LLLLLL..CCCC"}},
      {{"\"--\"·--·x", "LLLL.CCCC"}},
      {{"\"a%\"b\"·x", "LLLLLL.."}},
      {{"\"a%%\"·x", "LLLLL.."}},
      {{"\"%/34/\"··x", "LLLLLLL..."}},
      {{"\"%/\"/\"·x", "LLLLLL.."}},
      {{"\"%N\"·\"b\"", "LLLL.LLL"}},
      {{"\"a\"\"b\"--", "LLLLLLCC"}},
      // Left open: to the end of the line, and the next line is code.
      {{"x·\"ab··c", "..LLLLLL"}, {"a··b", "...."}},
      {{"\"%/ab\"··x", "LLLLLLLLL"}, {"\"a\"", "LLL"}},
      {{"\"ab%·x", "LLLLLL"}, {"··%c\"", "....L"}},
      // Continued with a %, after leading blanks and a %.
      {{"s·:=·\"ab%", ".....LLLL"}, {"⇥⇥%cd\"··--·x", "LLLLLL..CCCC"}},
      {{"\"ab%··", "LLLLLL"}, {"··%c\"", "LLLLL"}},
      {{"\"a%", "LLL"}, {"%b%⇥", "LLLL"}, {"·%c\"·--", "LLLL.CC"}},
      {{"\"ab%", "LLLL"}, {"··x·--·\"", "....CCCC"}},
      {{"\"a%", "LLL"}, {"", ""}, {"%b\"", "..L"}},
      {{"\"a%", "LLL"}, {"··%\"·\"b", "LLLL.LL"}},
      // Verbatim strings, with and without a run before the bracket.
      {{"s·:=·\"[", ".....LL"},
       {"··a··\"b\"·--·c", "LLLLLLLLLLLLL"},
       {"··]\"·--·d", "LLLL.CCCC"},
       {"x··y", "...."}},
      {{"\"xy{··", "LLLLLL"},
       {"]xy\"", "LLLL"},
       {"}x\"", "LLL"},
       {"·}xy\"·x", "LLLLL.."},
       {"'a", "LL"}},
      {{"\"[⇥", "LLL"}, {"]\"\"x\"", "LLLLL"}},
      {{"\"[a]\"··x", "LLLLL..."}},
      {{"\"[·a", "LLLL"}},
      {{"\"[", "LL"}, {"a", "L"}, {"]x\"", "LLL"}, {"", ""}},
      {{"\"%[", "LLL"}, {"x", "."}},
      // Character constants.
      {{"c·:=·'a'··x", ".....LLL..."}},
      {{"'%''·x", "LLLL.."}},
      {{"'%/65/'·x", "LLLLLLL.."}},
      {{"'''·x", "LLL.."}},
      {{"''·x", "LLLL"}, {"x", "."}},
      {{"'é'··x", "LLL..."}},
      {{"'ab'··x", "LLLLLLL"}},
      {{"'\"'··\"a\"", "LLL..LLL"}},
      {{"'-'-x", "LLL.."}},
      {{"'%", "LL"}},
      {{"'%/65'", "LLLLLL"}},
      {{"'⇥'⇥x", "LLL.."}},
      // A quote in a comment begins nothing.
      {{"--·it's·\"x", "CCCCCCCCCC"}, {"a··b", "...."}},
  };
  for (const std::vector<Line>& lines : cases) {
    checker::LiteralLexer lexer;
    std::string text;
    for (const Line& line : lines) {
      const Shown s = shown(line.text);
      text += s.bytes + "\n";
      EXPECT_EQ(marks(s, lexer.read(s.bytes)), line.marks)
          << "line \"" << line.text << "\" of the text\n"
          << text;
    }
  }
}

TEST(LiteralLexer, BytesThatAreNotUtf8AreOneCharacterEach) {
  checker::LiteralLexer lexer;
  EXPECT_EQ(lexer.read("'\xFF'  x").literals,
            (std::vector<checker::ByteSpan>{{0, 3}}));
  // A sequence cut short is its first byte alone.
  EXPECT_EQ(lexer.read("'\xC3' x").literals,
            (std::vector<checker::ByteSpan>{{0, 3}}));
  EXPECT_EQ(lexer.read("'\xC3'' x").literals,
            (std::vector<checker::ByteSpan>{{0, 3}, {3, 6}}));
  EXPECT_EQ(lexer.read("'\xE2\x87\xA5'--").comment, 5u);
}

TEST(LiteralLexer, TellsWhenTheNextLineBeginsOutsideLiterals) {
  checker::LiteralLexer lexer;
  EXPECT_TRUE(lexer.between_literals());
  lexer.read("x := \"[");
  EXPECT_FALSE(lexer.between_literals());
  lexer.read("]\"");
  EXPECT_TRUE(lexer.between_literals());
  lexer.read("\"a%");
  EXPECT_FALSE(lexer.between_literals());
  lexer.read("b");
  EXPECT_TRUE(lexer.between_literals());
}

// Random texts of the bytes that mean something to the lexer, against the
// reference, read line by line and by a TextLexer that passes lines over.
TEST(LiteralLexer, AgreesWithTheReferenceOnRandomTexts) {
  std::mt19937 random(2025);
  const char* pieces[] = {" ",  "\t", "-",  "--", "\"", "'",  "%",
                          "/",  "[",  "]",  "{",  "}",  "x",  "ab",
                          "\n", "\n", "\r\n", "\r", "é", "\xFF", "\"[\n",
                          "]\"", "%\n%", "'%''"};
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const int count = static_cast<int>(random() % 80);
    for (int i = 0; i < count; ++i)
      text += pieces[random() % std::size(pieces)];
    const std::string expected = reference_lexer::classes(text);
    ASSERT_EQ(lexis_classes::classes(text, 0), expected) << "text:\n" << text;
    for (const int step : {1, 2, 3, 7}) {
      std::string asked = lexis_classes::classes(text, step);
      std::string reference = expected;
      for (std::size_t i = 0; i < asked.size(); ++i)
        if (asked[i] == '?')
          reference[i] = '?';
      ASSERT_EQ(asked, reference) << "every " << step << "th line of:\n"
                                  << text;
    }
  }
}

}  // namespace
