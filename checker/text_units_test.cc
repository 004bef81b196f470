#include "checker/text_units.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using checker::Units;

TEST(TextUnits, CountsEachCharacterInEachEncoding) {
  struct Case {
    std::string text;
    std::size_t utf8, utf16, utf32;
  };
  const Case cases[] = {
      {"", 0, 0, 0},
      {"ab\t ", 4, 4, 4},
      {std::string("a\0b", 3), 3, 3, 3},
      {"\xC3\xA9", 2, 1, 1},                 // é
      {"\xE2\x82\xAC", 3, 1, 1},             // €
      {"\xF0\x9F\x98\x80", 4, 2, 1},         // an emoji, past U+FFFF
      {"\xEF\xBF\xBD", 3, 1, 1},             // U+FFFD
      {"\xF4\x8F\xBF\xBF", 4, 2, 1},         // U+10FFFF, the last
      // Bytes that begin no valid sequence count one unit each.
      {"\x80", 1, 1, 1},                     // a stray continuation
      {"\xC0\x80", 2, 2, 2},                 // overlong NUL
      {"\xE0\x80\x80", 3, 3, 3},             // overlong
      {"\xED\xA0\x80", 3, 3, 3},             // a surrogate
      {"\xF4\x90\x80\x80", 4, 4, 4},         // past U+10FFFF
      {"\xF5\x80\x80\x80", 4, 4, 4},
      {"\xE2\x82", 2, 2, 2},                 // cut short
      {"\xE2\x82x", 3, 3, 3},
      {"\xFF\xFE", 2, 2, 2},
      {"x\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xFFy", 12, 7, 6},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(checker::count_units(c.text, Units::utf8), c.utf8) << c.text;
    EXPECT_EQ(checker::count_units(c.text, Units::utf16), c.utf16) << c.text;
    EXPECT_EQ(checker::count_units(c.text, Units::utf32), c.utf32) << c.text;
  }
}

TEST(TextUnits, BytesOfUnitsUndoesTheCount) {
  // é € emoji, a stray byte, x
  const std::string text = "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xFFx";
  const std::size_t boundaries[] = {0, 2, 5, 9, 10, 11};
  for (const Units units : {Units::utf8, Units::utf16, Units::utf32})
    for (const std::size_t b : boundaries) {
      const std::string_view prefix(text.data(), b);
      EXPECT_EQ(checker::bytes_of_units(
                    text, checker::count_units(prefix, units), units),
                b);
    }
  // Past the end: the whole text.
  EXPECT_EQ(checker::bytes_of_units(text, 100, Units::utf16), text.size());
  // Inside the emoji's pair of UTF-16 units, or inside a character's
  // bytes: the character whole.
  EXPECT_EQ(checker::bytes_of_units(text, 3, Units::utf16), 9u);
  EXPECT_EQ(checker::bytes_of_units(text, 1, Units::utf8), 2u);
  EXPECT_EQ(checker::bytes_of_units(text, 3, Units::utf8), 5u);
}

}  // namespace
