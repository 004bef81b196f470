#include "common/command_line.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Split = std::vector<std::string>;

Split split(std::string_view line,
            frame::IsLeadByte is_lead = frame::no_lead_bytes) {
  // Exactly the room the splitter asks for, so that ASan sees any overrun.
  auto text = std::make_unique<char[]>(line.size());
  auto views = std::make_unique<std::string_view[]>(line.size() + 1);
  const std::size_t count =
      frame::split_command_line(line, is_lead, text.get(), views.get());
  return Split(views.get(), views.get() + count);
}

// Each byte as the UTF-16 unit of the same value.
std::u16string widened(std::string_view bytes) {
  std::u16string units;
  for (unsigned char c : bytes)
    units += static_cast<char16_t>(c);
  return units;
}

using WideSplit = std::vector<std::u16string>;

WideSplit split_wide(std::u16string_view line) {
  auto text = std::make_unique<char16_t[]>(line.size());
  auto views = std::make_unique<std::u16string_view[]>(line.size() + 1);
  const std::size_t count =
      frame::split_command_line(line, text.get(), views.get());
  return WideSplit(views.get(), views.get() + count);
}

// The lead bytes of a Japanese double-byte code page.
bool shift_jis_lead(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

struct Case {
  std::string line;
  Split expected;
};

// Without lead bytes, each case holds for the wide line too, unit for
// byte: the rules are the same.
void expect_splits(const std::vector<Case>& cases,
                   frame::IsLeadByte is_lead = frame::no_lead_bytes) {
  for (const Case& c : cases) {
    EXPECT_EQ(split(c.line, is_lead), c.expected) << "line: " << c.line;
    if (is_lead != frame::no_lead_bytes)
      continue;
    WideSplit expected;
    for (const std::string& argument : c.expected)
      expected.push_back(widened(argument));
    EXPECT_TRUE(split_wide(widened(c.line)) == expected)
        << "wide line: " << c.line;
  }
}

TEST(CommandLine, ProgramNameWithOrWithoutQuotes) {
  expect_splits({
      {"vantrel", {"vantrel"}},
      {"vantrel.exe a", {"vantrel.exe", "a"}},
      {"C:\\tools\\vantrel.exe\ta", {"C:\\tools\\vantrel.exe", "a"}},
      {"\"C:\\Program Files\\vantrel.exe\" a",
       {"C:\\Program Files\\vantrel.exe", "a"}},
      // Backslashes and quotes mean nothing in the name.
      {"\"C:\\dir\\\" a", {"C:\\dir\\", "a"}},
      {"a\"b c\" d", {"a\"b", "c d"}},
      // The quoted name ends at its closing quote; what follows is an
      // argument.
      {"\"v\"x y", {"v", "x", "y"}},
      {"\"unclosed name a b", {"unclosed name a b"}},
      {"\"\" a", {"", "a"}},
      {" a", {"", "a"}},
      {"", {""}},
  });
}

TEST(CommandLine, RunsOfSpacesAndTabsSeparateArguments) {
  expect_splits({
      {"p a b", {"p", "a", "b"}},
      {"p  \t a\t\t\tb \t ", {"p", "a", "b"}},
      {"p\t", {"p"}},
      {"p   ", {"p"}},
      // Only space and tab separate.
      {"p a\vb\nc\rd", {"p", "a\vb\nc\rd"}},
  });
}

TEST(CommandLine, QuotesToggleQuoting) {
  expect_splits({
      {"p \"a b\" c", {"p", "a b", "c"}},
      {"p \"a\tb\"", {"p", "a\tb"}},
      {"p a\"b c\"d e", {"p", "ab cd", "e"}},
      {"p \"\" \"\"", {"p", "", ""}},
      {"p \"unclosed  quote", {"p", "unclosed  quote"}},
      {"p \"", {"p", ""}},
      // Outside quoting two quotes switch it on and off again.
      {"p a\"\"b", {"p", "ab"}},
  });
}

TEST(CommandLine, TwoQuotesInsideQuotingGiveOneAndEndIt) {
  expect_splits({
      {"p \"a\"\"b\"", {"p", "a\"b"}},
      // Quoting has ended after the pair: the space separates.
      {"p \"a\"\" b\"", {"p", "a\"", "b"}},
      {"p \"\"\"\"", {"p", "\""}},
      {"p \"\"\"\"\"\" x", {"p", "\"\"", "x"}},
      {"p \"a\"\"\"b c\"", {"p", "a\"b c"}},
  });
}

TEST(CommandLine, BackslashesBeforeAQuote) {
  expect_splits({
      // Not before a quote: literal, however many.
      {"p a\\b \\\\c\\\\\\ d\\", {"p", "a\\b", "\\\\c\\\\\\", "d\\"}},
      {"p \"a\\ b\\\\\"", {"p", "a\\ b\\"}},
      // 2n: n backslashes, and the quote switches quoting.
      {"p \\\\\"a b\"", {"p", "\\a b"}},
      {"p \\\\\\\\\"a\" b", {"p", "\\\\a", "b"}},
      {"p \"a\\\\\" b", {"p", "a\\", "b"}},
      // 2n+1: n backslashes and a literal quote.
      {"p \\\"a b", {"p", "\"a", "b"}},
      {"p \\\\\\\"a", {"p", "\\\"a"}},
      {"p \"a\\\" b\"", {"p", "a\" b"}},
      // 2n inside quoting, then the pair rule for the quote.
      {"p \"a\\\\\"\"b c", {"p", "a\\\"b", "c"}},
  });
}

TEST(CommandLine, ALeadByteTakesTheNextByteUnexamined) {
  expect_splits(
      {
          // The second byte of these characters is a backslash, a space or
          // a quote only as part of the character.
          {"p \x81\\\" b\" c", {"p", "\x81\\ b", "c"}},
          {"p \x95\\\\\"x y\"", {"p", "\x95\\\"x", "y"}},
          {"p \xE0 a", {"p", "\xE0 a"}},
          {"p \"\x9F\"\" x", {"p", "\x9F\"", "x"}},
          {"\"C:\\\x81\"\\v.exe\" a", {"C:\\\x81\"\\v.exe", "a"}},
          {"p\x81 a", {"p\x81 a"}},
          // Bytes that are not lead bytes stay single.
          {"p \x80\\\" \xFD\"x y\"", {"p", "\x80\"", "\xFDx y"}},
          // A lead byte at the very end takes nothing.
          {"p a\x81", {"p", "a\x81"}},
      },
      shift_jis_lead);
  // Without lead bytes the same line splits by the plain rules.
  EXPECT_EQ(split("p \x81\\\" b\" c"), (Split{"p", "\x81\"", "b c"}));
}

// Units above 0xFF whose low byte is a quote, a backslash, a space or a
// tab are none of them, and the halves of a surrogate pair are copied like
// any other unit.
TEST(CommandLine, WideUnitsAreComparedWhole) {
  EXPECT_TRUE(split_wide(u"p \u0122a\u0120b\u015C\u0122 \u0109x") ==
              (WideSplit{u"p", u"\u0122a\u0120b\u015C\u0122", u"\u0109x"}));
  EXPECT_TRUE(split_wide(u"\"C:\\\u03A9\\p.exe\" \U0001F600.e "
                         u"\"\u0416 \U0001F600\"") ==
              (WideSplit{u"C:\\\u03A9\\p.exe", u"\U0001F600.e",
                         u"\u0416 \U0001F600"}));
  // An unpaired surrogate is a unit like another.
  const std::u16string lone = {u'p', u' ', char16_t(0xD800), u'\\', u'"',
                               u' ', char16_t(0xDC00)};
  EXPECT_TRUE(split_wide(lone) ==
              (WideSplit{u"p", {char16_t(0xD800), u'"'}, {char16_t(0xDC00)}}));
  // No unit takes the next one with it, as a lead byte does.
  EXPECT_TRUE(split_wide(u"p \u0081\\\" b\" c") ==
              (WideSplit{u"p", u"\u0081\"", u"b c"}));
}

TEST(CommandLine, NoWildcardExpansion) {
  expect_splits({{"p *.e ? [ab]", {"p", "*.e", "?", "[ab]"}}});
}

TEST(CommandLine, AnyByteIsPartOfAnArgument) {
  const std::string line("p a\0b \xFF", 7);
  EXPECT_EQ(split(line), (Split{"p", std::string("a\0b", 3), "\xFF"}));
}

TEST(CommandLine, TheMostArgumentsFitTheStorage) {
  // One-byte arguments, each after one separator, use the most views.
  std::string line = "p";
  Split expected = {"p"};
  for (int i = 0; i < 500; ++i) {
    line += " x";
    expected.push_back("x");
  }
  EXPECT_EQ(split(line), expected);
}

}  // namespace
