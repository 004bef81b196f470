#include "checker/text_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "tests/support/fake_frame.h"
#include "tests/support/reference_check.h"
#include "tests/support/tested_windows.h"

namespace {

using checker::CheckerState;

template <class Window>
struct LineScan : tested_windows::Test<Window> {
  // The output of the scan of `line`, made in place in standard output's
  // room where `room` lends it.
  static std::string scanned(std::int64_t number, const std::string& line,
                             std::size_t room = 0) {
    fake_frame::reset();
    fake_frame::set_room(room);
    CheckerState state;
    state.line_number = number;
    checker::FrameOutput out;
    checker::scan_line<Window>(state, line, out);
    EXPECT_EQ(state.line_number, number);
    return fake_frame::output();
  }
};

TYPED_TEST_SUITE(LineScan, tested_windows::All);

// Every fault, and every comment start, at every column of lines up to
// three windows long, in a line of letters: the edges of the windows, the
// short lines that fit no window, and pairs that straddle two windows.
TYPED_TEST(LineScan, FindsEachPatternAtEveryColumn) {
  using namespace std::string_literals;
  // The last ones are bytes above 127 whose low seven bits are a tab, a
  // space or a hyphen: ordinary bytes, which a word compare that ignores
  // the high bit would take for those.
  const std::string patterns[] = {
      "\t",       "\t\t\t",  "  ",       "   ",      "x\t",      " \t",
      "--  ",     "-\t-",    "\0\0  "s,  "\x80\t",   "\x89\x89", "\xA0\xA0",
      " \xA0",    "\xA0 ",    "\xAD\xAD", "-\xAD",    "\xAD-",    "x\x89"};
  for (std::size_t length = 0; length <= 3 * TypeParam::kWidth + 2; ++length) {
    for (const std::string& pattern : patterns) {
      for (std::size_t at = 0; at + pattern.size() <= length; ++at) {
        std::string line(length, 'a');
        line.replace(at, pattern.size(), pattern);
        EXPECT_EQ(this->scanned(9, line),
                  reference_check::line_diagnostics(9, line))
            << "length " << length << ", pattern at " << at;
      }
    }
  }
}

// A comment that begins in one window ends the double-space rule in all
// the windows after it, quiet ones among them, and tabs go on being
// reported there.
TYPED_TEST(LineScan, ACommentCarriesAcrossWindows) {
  const std::size_t w = TypeParam::kWidth;
  std::string line(5 * w, 'a');
  line[w - 1] = '-';
  line[w] = '-';
  line.replace(3 * w, 2, "  ");
  line[4 * w + 1] = '\t';
  std::string before = line;
  before.replace(w / 2, 2, "  ");
  EXPECT_EQ(this->scanned(3, before),
            "-:3:" + std::to_string(w / 2 + 2) + ":double spaces\n" +
                "-:3:" + std::to_string(4 * w + 2) +
                ":tab(s) not at the beginning of line\n");
}

TYPED_TEST(LineScan, AgreesWithAByteWalkOnRandomLines) {
  std::mt19937 random(12345);
  const char alphabet[] = {'\t', ' ', '-', 'a', '\0', '\x80', '\r', ' '};
  for (int i = 0; i < 20000; ++i) {
    std::string line(random() % 300, 'a');
    for (char& c : line)
      c = alphabet[random() % sizeof alphabet];
    const std::int64_t number = 1 + random() % 100000;
    ASSERT_EQ(this->scanned(number, line),
              reference_check::line_diagnostics(number, line))
        << "line of " << line.size() << " bytes";
  }
}

// The lines of runs of double spaces, made from one line per hundred
// columns and held back from one window to the next, in rooms that end
// anywhere among them: columns of one, two and three digits, a line
// number too long for the copies that begin in the line before, a tab
// that ends a run.
TYPED_TEST(LineScan, MakesRunsOfDoubleSpacesInAnyRoom) {
  const std::size_t rooms[] = {0, 50, 64, 97, 256, 4096};
  const std::int64_t numbers[] = {1, 57, 123456789, 12345678901234567};
  std::string mixed = "x";
  mixed.append(250, ' ').append("\t").append(40, ' ').append("-- ");
  mixed.append(30, ' ');
  const std::string lines[] = {"  ",
                               std::string(9, ' '),
                               std::string(12, ' '),
                               std::string(101, ' '),
                               std::string(3 * TypeParam::kWidth + 7, ' '),
                               mixed,
                               std::string(1205, ' ')};
  for (const std::size_t room : rooms)
    for (const std::int64_t number : numbers)
      for (const std::string& line : lines)
        ASSERT_EQ(this->scanned(number, line, room),
                  reference_check::line_diagnostics(number, line))
            << "room " << room << ", line " << number << " of "
            << line.size() << " bytes";
}

template <class Window>
struct WholeLines : tested_windows::Test<Window> {
  // scan_whole_lines on `text` must check exactly its lines up to the last
  // LF, as a byte walk would, say how far that is, and number the lines
  // from `first` on; with `room`, the lines are made in place.
  static void expect_checked(const std::string& text, std::int64_t first,
                             std::size_t room = 0) {
    fake_frame::reset();
    fake_frame::set_room(room);
    CheckerState state;
    state.line_number = first;
    checker::FrameOutput out;
    const std::size_t size =
        checker::scan_whole_lines<Window>(state, text, out);
    const std::size_t lf = text.rfind('\n');
    const std::size_t whole = lf == std::string::npos ? 0 : lf + 1;
    ASSERT_EQ(size, whole) << "text: " << text;
    const std::string lines = text.substr(0, whole);
    ASSERT_EQ(state.line_number,
              first + static_cast<std::int64_t>(
                          std::count(lines.begin(), lines.end(), '\n')))
        << "text: " << text;
    std::string expected;
    std::int64_t number = first;
    for (std::size_t start = 0; start < whole; ++number) {
      const std::size_t end = text.find('\n', start);
      expected += reference_check::line_diagnostics(
          number, std::string_view(text).substr(start, end - start));
      start = end + 1;
    }
    ASSERT_EQ(fake_frame::output(), expected) << "text: " << text;
  }
};

TYPED_TEST_SUITE(WholeLines, tested_windows::All);

// Lines that begin in a window before the one with their fault, comments
// that begin in a quiet window, and faults after the last LF, which are
// not looked at.
TYPED_TEST(WholeLines, ChecksEveryLineToTheLastLineFeed) {
  const std::size_t w = TypeParam::kWidth;
  const std::string a(w, 'a');
  const std::vector<std::string> cases = {
      "",
      "a  b",  // no whole line
      a,
      std::string(w + 1, '\n'),
      "\n\tfirst tab\n" + a + "\n",
      a + "\n\t\tb\n" + a + "  c",
      "a  b\n" + a + "\n",
      a.substr(1) + "\n" + "b\tc\n" + a,
      a + a + "\n" + a.substr(2) + "  ",
      a + a + "aaa\n--\n" + a + " \t",
      " -- comment  spaces count here\n" + a + "\n",
      a + a + a + "  x\t\n",              // the line began windows before
      "x --" + a + a + "  y\ty\n",        // so did its comment
      a + "\n" + a + "--" + a + "  z\n",  // a comment in a quiet window
      a + "\n" + a + "-" + "-" + a + "\n" + a + "  q\n",
      "\n\n" + a + "\n\n  \n",
      // bytes above 127 whose low seven bits are a LF, a tab or a space
      a + "\x8A\t\n" + a,
      "x\xA0 y\nz\x89\xA0\xA0\n" + a + "\n",
  };
  for (const std::string& text : cases)
    this->expect_checked(text, 41);
}

TYPED_TEST(WholeLines, AgreesWithAByteWalkOnRandomTexts) {
  std::mt19937 random(777);
  // Mostly quiet text, with the odd fault, comment and long line.
  using namespace std::string_literals;
  const std::string pieces[] = {"feature", " ",    "\t",    "\n",   "--",
                                "x",       "  ",   "-",     "\t\t",  "\0"s,
                                "end",     "\x8A", "\x89", "\xA0", "\xAD"};
  const int weights[] = {8, 8, 2, 4, 1, 8, 1, 1, 1, 1, 3, 1, 1, 1, 1};
  std::discrete_distribution<int> pick(std::begin(weights), std::end(weights));
  for (int i = 0; i < 4000; ++i) {
    std::string text;
    const int count = static_cast<int>(random() % 200);
    for (int k = 0; k < count; ++k)
      text += pieces[pick(random)];
    this->expect_checked(text, 1 + static_cast<std::int64_t>(random() % 1000));
  }
}

// Long runs of quiet windows with a line feed in every byte lane, whose
// counts the vector windows keep in a byte per lane and sum before one
// can overflow: SSE2 after 63 windows (four a lane each), AVX2 after 127
// (two). A fault after each run must carry its own line number.
TYPED_TEST(WholeLines, CountsTheLineFeedsOfLongQuietRuns) {
  const std::size_t w = TypeParam::kWidth;
  for (const std::size_t windows : {62, 63, 64, 65, 126, 127, 128, 129, 200,
                                    255, 256, 257, 520}) {
    for (const std::size_t shift : {0, 1, 17}) {
      const std::string text = std::string(shift, 'y') +
                               std::string(windows * w, '\n') + "a\tb\n";
      this->expect_checked(text, 1);
    }
  }
}

// Runs of spaces on line after line, in rooms that end anywhere: a run
// held back for the next window belongs to its own line.
TYPED_TEST(WholeLines, MakesTheRunsOfEachLineInAnyRoom) {
  std::mt19937 random(4242);
  for (const std::size_t room : {0, 61, 300, 4096}) {
    for (int i = 0; i < 300; ++i) {
      std::string text;
      const int count = static_cast<int>(random() % 12);
      for (int k = 0; k < count; ++k) {
        text += std::string(random() % 150, ' ');
        text += random() % 4 == 0 ? "\t  x" : "";
        text += '\n';
      }
      this->expect_checked(text, 1 + static_cast<std::int64_t>(random() % 200),
                           room);
    }
  }
}

}  // namespace
