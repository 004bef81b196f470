#include "checker/line_scan.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "tests/support/fake_frame.h"
#include "tests/support/reference_check.h"

namespace {

using checker::CheckerState;

template <class Window>
struct LineScan : ::testing::Test {
  static std::string scanned(std::int64_t number, const std::string& line) {
    fake_frame::reset();
    CheckerState state;
    state.line_number = number;
    checker::FrameOutput out;
    checker::scan_line<Window>(state, line, out);
    return fake_frame::output();
  }
};

#ifdef __SSE2__
using Windows = ::testing::Types<checker::WordWindow, checker::VectorWindow>;
#else
using Windows = ::testing::Types<checker::WordWindow>;
#endif
TYPED_TEST_SUITE(LineScan, Windows);

// Every fault, and every comment start, at every column of lines up to
// three windows long, in a line of letters: the edges of the windows, the
// short lines that fit no window, and pairs that straddle two windows.
TYPED_TEST(LineScan, FindsEachPatternAtEveryColumn) {
  // The last ones are bytes above 127 whose low seven bits are a tab, a
  // space or a hyphen: ordinary bytes, which a word compare that ignores
  // the high bit would take for those.
  const std::string patterns[] = {"\t", "\t\t\t", "  ", "   ", "x\t", " \t",
                                  "--  ", "-\t-", "\0\0  ", "\x80\t",
                                  "\x89\x89", "\xA0\xA0", " \xA0", "\xA0 ",
                                  "\xAD\xAD", "-\xAD", "\xAD-", "x\x89"};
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
// the windows after it, and tabs go on being reported there.
TYPED_TEST(LineScan, ACommentCarriesAcrossWindows) {
  const std::size_t w = TypeParam::kWidth;
  std::string line(4 * w, 'a');
  line[w - 1] = '-';
  line[w] = '-';
  line.replace(2 * w, 2, "  ");
  line[3 * w + 1] = '\t';
  std::string before = line;
  before.replace(w / 2, 2, "  ");
  EXPECT_EQ(this->scanned(3, before),
            "-:3:" + std::to_string(w / 2 + 2) + ":double spaces\n" +
                "-:3:" + std::to_string(3 * w + 2) +
                ":tab(s) not at the beginning of line\n");
}

TYPED_TEST(LineScan, AgreesWithAByteWalkOnRandomLines) {
  std::mt19937 random(12345);
  const char alphabet[] = {'\t', ' ', '-', 'a', '\0', '\x80', '\r', ' '};
  for (int i = 0; i < 20000; ++i) {
    std::string line(random() % 70, 'a');
    for (char& c : line)
      c = alphabet[random() % sizeof alphabet];
    const std::int64_t number = 1 + random() % 100000;
    ASSERT_EQ(this->scanned(number, line),
              reference_check::line_diagnostics(number, line))
        << "line of " << line.size() << " bytes";
  }
}

}  // namespace
