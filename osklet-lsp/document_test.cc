/*
 * Checks how positions become byte offsets and how a document is edited between two of them. One
 * table runs through a text with LF breaks and one with CR breaks only, in the three encodings,
 * with positions inside, at and past the ends of lines. Smaller tests cover a final break, the
 * empty text, and edits that are made or refused.
 */
#include "osklet-lsp/document.h"

#include <gtest/gtest.h>

namespace {

using osklet_lsp::Document;
using osklet_lsp::offset_of;
using osklet_lsp::Position;
using osklet_lsp::Units;

// "é" is 2 bytes, "€" 3, "𝄞" 4 (two UTF-16 units).
const std::string kText =
    "a\xC3\xA9" "b\n"                 // line 0: a é b
    "\xE2\x82\xAC\r\n"                // line 1: € then CR, the last of it
    "x\ry\n"                          // line 2: a CR inside a line
    "\xF0\x9D\x84\x9E" "z";           // line 3: 𝄞 z, no break at the end

// Without any LF, as old Mac files are, each CR ends a line.
const std::string kMacText = "a\tb\r\xC3\xA9\r\rz";

// `offset` is in bytes whatever `units` is; `why` is printed when the case fails.
struct Case {
  std::string_view text;
  Position position;
  Units units;
  std::size_t offset;
  const char* why;
};

// The lines of kText start at bytes 0, 5, 10 and 14 and it ends at 19; those of kMacText start at
// 0, 4, 7 and 8 and it ends at 9. So {3, 1} in UTF-16 starts from 14, and its one unit, half of a
// pair, takes all four bytes: 18.
TEST(OffsetOf, PlacesAndClampsPositionsInEachEncoding) {
  const Case cases[] = {
      {kText, {0, 0}, Units::utf16, 0, "the start"},
      {kText, {0, 2}, Units::utf16, 3, "after a two-byte letter"},
      {kText, {0, 3}, Units::utf8, 3, "utf-8 counts bytes"},
      {kText, {0, 2}, Units::utf8, 3, "inside a sequence takes it whole"},
      {kText, {0, 9}, Units::utf16, 4, "past the line's end: before its LF"},
      {kText, {1, 1}, Units::utf32, 8, "after a three-byte sign"},
      {kText, {1, 2}, Units::utf16, 9, "after the CR of CR LF"},
      {kText, {1, 5}, Units::utf16, 9, "past the end: before the LF"},
      {kText, {2, 1}, Units::utf16, 11, "before a CR inside a line"},
      {kText, {2, 2}, Units::utf16, 12, "after it: the CR is a character"},
      {kText, {2, 7}, Units::utf16, 13, "past the end of the line with a CR"},
      {kText, {3, 0}, Units::utf16, 14, "the line after"},
      {kText, {3, 2}, Units::utf16, 18, "a four-byte letter is two utf-16 units"},
      {kText, {3, 1}, Units::utf16, 18, "half of a pair takes it whole"},
      {kText, {3, 1}, Units::utf32, 18, "one utf-32 unit"},
      {kText, {3, 3}, Units::utf16, 19, "the end of the last line"},
      {kText, {3, 30}, Units::utf8, 19, "past the end of the last line"},
      {kText, {4, 0}, Units::utf16, 19, "a line past the last"},
      {kText, {900, 4}, Units::utf16, 19, "far past the last"},
      {kMacText, {0, 9}, Units::utf16, 3, "a CR ends a line of a text without LF"},
      {kMacText, {1, 1}, Units::utf16, 6, "after a letter of the second line"},
      {kMacText, {2, 0}, Units::utf16, 7, "an empty line between two CRs"},
      {kMacText, {3, 1}, Units::utf16, 9, "the last line"},
      {kMacText, {4, 0}, Units::utf16, 9, "past the last line"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(offset_of(c.text, c.position, c.units), c.offset) << c.why;
}

TEST(OffsetOf, FindsTheLineAfterAFinalBreak) {
  EXPECT_EQ(offset_of("a\n", {1, 0}, Units::utf16), 2u);
  EXPECT_EQ(offset_of("a\r\n", {1, 3}, Units::utf16), 3u);
  EXPECT_EQ(offset_of("a\r", {1, 0}, Units::utf16), 2u);
  // The lone CR at 1 is the break here, and the clamp stops before it.
  EXPECT_EQ(offset_of("a\r", {0, 5}, Units::utf16), 1u);
  EXPECT_EQ(offset_of("", {0, 4}, Units::utf16), 0u);
  EXPECT_EQ(offset_of("", {3, 0}, Units::utf16), 0u);
}

TEST(Document, ReplacesARangeAndRefusesAReversedOne) {
  Document d("ab\ncd\n", 1);
  // The offsets are 1 and 3 + 1 = 4, so "b\nc" gives way to "X".
  EXPECT_TRUE(d.replace({0, 1}, {1, 1}, "X", Units::utf16));
  EXPECT_EQ(d.text(), "aXd\n");
  EXPECT_FALSE(d.replace({0, 2}, {0, 1}, "Y", Units::utf16));
  // The end's character is the greater one, but its line is earlier, and lines are compared first.
  EXPECT_FALSE(d.replace({1, 0}, {0, 3}, "Y", Units::utf16));
  EXPECT_EQ(d.text(), "aXd\n");
  // Both ends past the end: an append.
  EXPECT_TRUE(d.replace({7, 0}, {9, 9}, "e", Units::utf16));
  // Both lines are past the last, so both offsets are 4, the text's size, and nothing is removed.
  EXPECT_EQ(d.text(), "aXd\ne");
}

}  // namespace
