/*
 * Checks the conversions between UTF-16 and WTF-8, the stricter UTF-8 check and the decoder that
 * takes text in pieces. Most tests walk a table of inputs with expected results written out by
 * hand, and stream the input into each assertion so that a failure names its case. Lone surrogates
 * run through the tests as the dividing line: the WTF-8 functions accept their three bytes, the
 * UTF-8 ones refuse them.
 */
#include "common/wtf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using unicode::append_utf16;
using unicode::append_wtf8;

// The view is spelled out because the template cannot deduce its unit type from a std::u16string.
std::string wtf8(const std::u16string& units) {
  std::string out;
  append_wtf8(std::u16string_view(units), out);
  return out;
}

// Units as text for a failure message.
std::string shown(const std::u16string& units) {
  std::string out;
  // Units print as decimal numbers, so a lone surrogate is readable too: 0xD800 shows as 55296.
  for (char16_t u : units)
    out += std::to_string(u) + " ";
  return out;
}

// UTF-16 and the bytes it takes, both ways.
TEST(Wtf8, NamesGoToUtf8AndBackUnchanged) {
  struct Case {
    std::u16string units;
    std::string bytes;
  };
  // The rows sit on the edges where the byte count changes, such as U+07FF with two bytes and
  // U+0800 with three. In D800 D800 DC00 the first unit has no low surrogate after it, so it
  // stands alone and the other two join as U+10000. The NUL row gives its length, or the string
  // would end at the NUL.
  const std::vector<Case> cases = {
      {u"", ""},
      {u"Omega.e", "Omega.e"},
      {u"\u00e9.e", "\xC3\xA9.e"},
      {u"\u03a9mega.e", "\xCE\xA9mega.e"},
      {u"\u007f\u0080\u07ff\u0800", "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80"},
      {u"\u65e5\u672c", "\xE6\x97\xA5\xE6\x9C\xAC"},
      {u"\uffff", "\xEF\xBF\xBF"},
      {u"\U0001F600.e", "\xF0\x9F\x98\x80.e"},
      {u"\U00010000\U0010FFFF", "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"},
      // Surrogates without their pair, each as the bytes of its code point.
      {{char16_t(0xD800)}, "\xED\xA0\x80"},
      {{char16_t(0xDFFF), u'x'}, "\xED\xBF\xBFx"},
      {{u'a', char16_t(0xDBFF), u'b'}, "a\xED\xAF\xBF" "b"},
      {{char16_t(0xDC00), char16_t(0xD800)}, "\xED\xB0\x80\xED\xA0\x80"},
      {{char16_t(0xD800), char16_t(0xD800), char16_t(0xDC00)},
       "\xED\xA0\x80\xF0\x90\x80\x80"},
      {std::u16string(1, u'\0') + u"x", std::string("\0x", 2)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(wtf8(c.units), c.bytes) << shown(c.units);
    std::u16string back;
    EXPECT_TRUE(append_utf16(c.bytes, back)) << shown(c.units);
    EXPECT_EQ(back, c.units) << shown(c.units);
    EXPECT_EQ(unicode::utf16_length(c.bytes), c.units.size())
        << shown(c.units);
  }
}

// Bytes that no UTF-16 gives: the units before the fault, and false.
TEST(Wtf8, BytesThatAreNotWtf8AreRefused) {
  struct Case {
    std::string bytes;
    std::u16string before;
  };
  // A character cut short by the end counts as a fault here, so a lone C3 fails like FF does.
  const std::vector<Case> cases = {
      {"a\x80", u"a"},
      {"\xC0\x80", u""},
      {"\xC1\xBF", u""},
      {"x\xE0\x80\x80", u"x"},
      {"\xE0\x9F\xBF", u""},
      {"\xF0\x8F\xBF\xBF", u""},
      {"\xF4\x90\x80\x80", u""},
      {"\xF5\x80\x80\x80", u""},
      {"\xFF", u""},
      {"\xC3", u""},
      {"ab\xE2\x82", u"ab"},
      {"\xC3\xA9\xE2\x28\xA1", u"\u00e9"},
  };
  for (const Case& c : cases) {
    std::u16string units;
    EXPECT_FALSE(append_utf16(c.bytes, units)) << c.bytes;
    EXPECT_EQ(units, c.before) << c.bytes;
  }
}

TEST(Utf8, SurrogatesAndMalformedBytesAreNotUtf8) {
  // ED 9F BF and EE 80 80 are U+D7FF and U+E000, the neighbours of the surrogate range on either
  // side.
  for (const char* good : {"", "a.e", "\xC3\xA9.e", "\xED\x9F\xBF",
                           "\xEE\x80\x80", "\xF0\x9F\x98\x80",
                           "\xF4\x8F\xBF\xBF"})
    EXPECT_TRUE(unicode::is_utf8(good)) << good;
  for (const char* bad :
       {"\xED\xA0\x80", "\xED\xBF\xBF", "caf\xE9.e", "\xC0\xAF", "\xE2\x82",
        "\x80", "\xF8\x88\x80\x80\x80", "\xF4\x90\x80\x80"})
    EXPECT_FALSE(unicode::is_utf8(bad)) << bad;
}

TEST(Utf8, EscapesOnlyTheBytesThatAreNotUtf8) {
  struct Case {
    std::string bytes;
    std::string escaped;
  };
  const std::vector<Case> cases = {
      {"src\\caf\xC3\xA9.e", "src\\caf\xC3\xA9.e"},
      {"caf\xE9.e", "caf\\xE9.e"},
      {"\xC3\xA9\xFF", "\xC3\xA9\\xFF"},
      // A character cut short, then a whole one.
      {"\xE2\x82\xCE\xA9", "\\xE2\\x82\xCE\xA9"},
      {"a\xE2\x82", "a\\xE2\\x82"},
      // A surrogate's bytes, which UTF-8 does not allow.
      {"\xED\xA0\x80.e", "\\xED\\xA0\\x80.e"},
      {"\xC0\x80", "\\xC0\\x80"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(unicode::escape_non_utf8(c.bytes), c.escaped) << c.bytes;
    // One U+FFFD for each byte escaped.
    std::string replaced = c.escaped;
    // Derives the second expectation from the first: each four-character escape becomes one
    // U+FFFD. This holds only while no input itself contains a backslash followed by x.
    for (std::size_t at; (at = replaced.find("\\x")) != std::string::npos;)
      replaced.replace(at, 4, "\xEF\xBF\xBD");
    EXPECT_EQ(unicode::replace_non_utf8(c.bytes), replaced) << c.bytes;
  }
}

TEST(Utf8, ReplacesEachByteThatIsNotUtf8) {
  EXPECT_EQ(unicode::replace_non_utf8("a\xC3\xA9\xF0\x9D\x84\x9E"),
            "a\xC3\xA9\xF0\x9D\x84\x9E");
  EXPECT_EQ(unicode::replace_non_utf8("a\xFF" "b\xC3"),
            "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
  EXPECT_EQ(unicode::replace_non_utf8("\xED\xA0\x80"),
            "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
}

// Whatever the cut between two pieces, and also a byte at a time, the
// console gets the units that the whole text gives, faults replaced alike.
TEST(PieceDecoder, GivesTheUnitsOfTheWholeWhereverTheTextIsCut) {
  const std::string valid =
      "a\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80\xED\xA0\x80z\r\n";
  const std::u16string units =
      u"a\u00e9\u65e5\U0001F600" + std::u16string(1, char16_t(0xD800)) +
      u"z\r\n";
  // One U+FFFD stands for a whole broken start here, not for each byte: F0 9F before the x gives
  // one, and so does E2 82 before CE. The text must not end inside a character, since the decoder
  // would hold those bytes back and emit nothing for them.
  const std::string faulty = "\xF0\x9F" "x\x80\xE2\x82\xCE\xA9\xFF";
  const std::u16string replaced = u"\ufffdx\ufffd\ufffd\u03a9\ufffd";
  for (const auto& [text, expected] :
       {std::pair{valid, units}, std::pair{faulty, replaced}}) {
    // Both ends are included, so an empty first or second piece is tried too.
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
      unicode::PieceDecoder decoder;
      std::u16string got;
      decoder.decode(std::string_view(text).substr(0, cut), got);
      decoder.decode(std::string_view(text).substr(cut), got);
      EXPECT_EQ(got, expected) << "cut at " << cut;
    }
    unicode::PieceDecoder decoder;
    std::u16string got;
    for (char c : text)
      decoder.decode(std::string_view(&c, 1), got);
    EXPECT_EQ(got, expected) << "a byte at a time";
  }
}

}  // namespace
