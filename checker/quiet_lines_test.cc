#include "checker/quiet_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "tests/support/reference_check.h"

namespace {

template <class Window>
struct QuietLines : ::testing::Test {
  static checker::QuietLines quiet(const std::string& text) {
    return checker::quiet_lines<Window>(
        reinterpret_cast<const unsigned char*>(text.data()), text.size());
  }
};

#ifdef __SSE2__
using Windows = ::testing::Types<checker::WordWindow, checker::VectorWindow>;
#else
using Windows = ::testing::Types<checker::WordWindow>;
#endif
TYPED_TEST_SUITE(QuietLines, Windows);

// True when the line, wherever it stands, could give a diagnostic.
bool noisy(std::string_view line) {
  for (std::size_t i = 1; i < line.size(); ++i)
    if ((line[i] == '\t' && line[i - 1] != '\t') ||
        (line[i] == ' ' && line[i - 1] == ' '))
      return true;
  return false;
}

// What quiet_lines must give: every whole line before the first that could
// give a diagnostic (or that has no LF yet), provided the text fills a
// window and one more byte.
checker::QuietLines expected(const std::string& text, std::size_t width) {
  checker::QuietLines quiet;
  if (text.size() < width + 1)
    return quiet;
  std::size_t start = 0;
  for (;;) {
    const std::size_t lf = text.find('\n', start);
    if (lf == std::string::npos ||
        noisy(std::string_view(text).substr(start, lf - start)))
      return quiet;
    start = lf + 1;
    quiet.size = start;
    ++quiet.lines;
  }
}

TYPED_TEST(QuietLines, StopsBeforeTheFirstLineThatCouldReport) {
  const std::size_t w = TypeParam::kBlockWidth;
  const std::vector<std::string> cases = {
      std::string(w, 'a'),                            // too short
      std::string(w + 1, '\n'),                       // empty lines only
      "\n\tfirst tab\n" + std::string(w, 'a') + "\n",  // tabs first on lines
      std::string(w, 'a') + "\n\t\tb\n" + std::string(w, 'c'),
      "a  b\n" + std::string(w, 'c') + "\n",          // the first line reports
      std::string(w - 1, 'a') + "\n" + "b\tc\n" + std::string(w, 'd'),
      std::string(2 * w, 'a') + "\n" + std::string(w - 2, 'b') + "  ",
      std::string(2 * w + 3, 'a') + "\n--\n" + std::string(w, 'b') + " \t",
      " -- comment  spaces count here\n" + std::string(w, 'x') + "\n",
      // bytes above 127 whose low seven bits are a LF, a tab or a space
      std::string(w, 'a') + "\x8A\t\n" + std::string(w, 'b'),
      "x\xA0 y\nz\x89\xA0\xA0\n" + std::string(w, 'c') + "\n",
  };
  for (const std::string& text : cases) {
    const checker::QuietLines got = this->quiet(text);
    const checker::QuietLines want = expected(text, w);
    EXPECT_EQ(got.size, want.size) << "text: " << text;
    EXPECT_EQ(got.lines, want.lines) << "text: " << text;
  }
}

TYPED_TEST(QuietLines, SkipsOnlyLinesThatGiveNoDiagnostic) {
  std::mt19937 random(777);
  const char alphabet[] = {'a', 'b', ' ', '\t', '-', '\n', '\n', 'c',
                           '\x8A', '\x89', '\xA0'};
  for (int i = 0; i < 20000; ++i) {
    std::string text(random() % 300, 'a');
    for (char& c : text)
      c = alphabet[random() % sizeof alphabet];
    // Mostly quiet text, with the odd fault.
    if (random() % 2)
      std::replace(text.begin(), text.end(), '\t', 'd');
    const checker::QuietLines got = this->quiet(text);
    const checker::QuietLines want = expected(text, TypeParam::kBlockWidth);
    ASSERT_EQ(got.size, want.size) << "text: " << text;
    ASSERT_EQ(got.lines, want.lines) << "text: " << text;
    // And the lines stepped over are indeed silent.
    std::size_t start = 0;
    for (std::int64_t n = 0; n < got.lines; ++n) {
      const std::size_t lf = text.find('\n', start);
      ASSERT_EQ(reference_check::line_diagnostics(
                    1, std::string_view(text).substr(start, lf - start)),
                "");
      start = lf + 1;
    }
  }
}

}  // namespace
