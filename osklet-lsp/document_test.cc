/*
 * Checks position lookup against one text that mixes sequence lengths and all three line breaks,
 * then small texts that end in a break or are empty, and last the edits a document makes through
 * those lookups.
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
    "\xE2\x82\xAC\r\n"                // line 1: € then CR LF
    "x\ry\n"                          // lines 2 and 3: a lone CR ends one
    "\xF0\x9D\x84\x9E" "z";           // line 4: 𝄞 z, no break at the end

// One lookup in kText: the byte offset expected for a position in the given units, and the reason,
// printed on failure.
struct Case {
  Position position;
  Units units;
  std::size_t offset;
  const char* why;
};

TEST(OffsetOf, PlacesAndClampsPositionsInEachEncoding) {
  // The lines of kText start at bytes 0, 5, 10, 12 and 14, and its size is 19. So {1, 1} is 5 plus
  // the three bytes of the sign, 8, and {4, 2} is 14 plus four bytes, 18.
  const Case cases[] = {
      {{0, 0}, Units::utf16, 0, "the start"},
      {{0, 2}, Units::utf16, 3, "after a two-byte letter"},
      {{0, 3}, Units::utf8, 3, "utf-8 counts bytes"},
      {{0, 2}, Units::utf8, 3, "inside a sequence takes it whole"},
      {{0, 9}, Units::utf16, 4, "past the line's end: before its LF"},
      {{1, 1}, Units::utf32, 8, "after a three-byte sign"},
      {{1, 5}, Units::utf16, 8, "past the end: before the CR of CR LF"},
      {{2, 1}, Units::utf16, 11, "before a lone CR"},
      {{2, 7}, Units::utf16, 11, "a lone CR ends its line"},
      {{3, 0}, Units::utf16, 12, "the line after a lone CR"},
      {{4, 2}, Units::utf16, 18, "a four-byte letter is two utf-16 units"},
      {{4, 1}, Units::utf16, 18, "half of a pair takes it whole"},
      {{4, 1}, Units::utf32, 18, "one utf-32 unit"},
      {{4, 3}, Units::utf16, 19, "the end of the last line"},
      {{4, 30}, Units::utf8, 19, "past the end of the last line"},
      {{5, 0}, Units::utf16, 19, "a line past the last"},
      {{900, 4}, Units::utf16, 19, "far past the last"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(offset_of(kText, c.position, c.units), c.offset) << c.why;
}

TEST(OffsetOf, FindsTheLineAfterAFinalBreak) {
  // A final break opens one more, empty line, which starts at the text's size.
  EXPECT_EQ(offset_of("a\n", {1, 0}, Units::utf16), 2u);
  EXPECT_EQ(offset_of("a\r\n", {1, 3}, Units::utf16), 3u);
  EXPECT_EQ(offset_of("a\r", {1, 0}, Units::utf16), 2u);
  EXPECT_EQ(offset_of("", {0, 4}, Units::utf16), 0u);
  EXPECT_EQ(offset_of("", {3, 0}, Units::utf16), 0u);
}

TEST(Document, ReplacesARangeAndRefusesAReversedOne) {
  Document d("ab\ncd\n", 1);
  // The positions are bytes 1 and 4, so "b\nc" goes, line break included, and the two lines become
  // one.
  EXPECT_TRUE(d.replace({0, 1}, {1, 1}, "X", Units::utf16));
  EXPECT_EQ(d.text(), "aXd\n");
  EXPECT_FALSE(d.replace({0, 2}, {0, 1}, "Y", Units::utf16));
  // Lines are compared before characters: 0 is less than 3, yet the start is on the later line.
  EXPECT_FALSE(d.replace({1, 0}, {0, 3}, "Y", Units::utf16));
  EXPECT_EQ(d.text(), "aXd\n");
  // Both ends past the end: an append.
  EXPECT_TRUE(d.replace({7, 0}, {9, 9}, "e", Units::utf16));
  // Both positions clamped to 4, the size of "aXd\n", so nothing was removed.
  EXPECT_EQ(d.text(), "aXd\ne");
}

}  // namespace
