// Command lines end to end under Wine: raw lines handed over byte for byte
// reach the programs split by our rules, with the ANSI code page's lead
// bytes.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/windows/wine_support.h"

namespace {

using subprocess::Result;
using wine_support::class_text;
using wine_support::crlf;
using wine_support::kVantrelUsage;
using wine_support::run_raw;
using wine_support::windows_path;

// The three names from raw command lines, through our splitting rules.
TEST(WindowsCommandLine, RawLinesReachVantrelExactly) {
  struct Case {
    std::string line;
    std::string expected;
  };
  const Case cases[] = {
      {"vantrel a b c", class_text("A", "B", "c")},
      {"\"C:\\Program Files\\vantrel.exe\" a b c", class_text("A", "B", "c")},
      {"vantrel\ta \t b\t\tc \t", class_text("A", "B", "c")},
      {"vantrel \"two words\" \"x\ty\" Name",
       class_text("TWO WORDS", "X\tY", "name")},
      {"vantrel a\"\"b \"c\"\"d \"E\"\"F", class_text("AB", "C\"D", "e\"f")},
      // The doubled quote ends the quoting: the space separates.
      {"vantrel \"a\"\" b c", class_text("A\"", "B", "c")},
      {"vantrel a\\\\b \\\\\\\"q\\\" c\\\\\\\\\"D e\"",
       class_text("A\\\\B", "\\\"Q\"", "c\\\\d e")},
      {"vantrel \"\" \"\" \"\"", class_text("", "", "")},
      {"vantrel *.e ? [X]", class_text("*.E", "?", "[x]")},
      {"vantrel a b", kVantrelUsage},
      {"vantrel \"a b c\"", kVantrelUsage},
      {"vantrel a b c d", kVantrelUsage},
      {"", kVantrelUsage},
  };
  for (const Case& c : cases) {
    const Result r = run_raw(VANTREL_EXE, c.line);
    EXPECT_EQ(r.out, c.expected) << "line: " << c.line;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
  }
}

TEST(WindowsCommandLine, ProgramNameAndTheEmptyLine) {
  struct Case {
    std::string line;
    std::string expected;
  };
  std::string module_path = windows_path(SHOW_ARGUMENTS_EXE);
  module_path.insert(0, 1, '[').append("]\n");
  const Case cases[] = {
      {"\"C:\\some dir\\show.exe\" a", "[C:\\some dir\\show.exe]\n[a]\n"},
      {"\"C:\\dir\\\"x \"y\"", "[C:\\dir\\]\n[x]\n[y]\n"},
      {"show\\\"a b", "[show\\\"a]\n[b]\n"},
      {" a", "[]\n[a]\n"},
      // Nothing at all: the module's own path stands in.
      {"", module_path},
  };
  for (const Case& c : cases) {
    const Result r = run_raw(SHOW_ARGUMENTS_EXE, c.line);
    EXPECT_EQ(r.out, crlf(c.expected)) << "line: " << c.line;
    EXPECT_EQ(r.status, 0);
  }
}

// 0x81 0x5C is one character of the Japanese code page, whose second byte
// is a backslash only in a single-byte code page.
TEST(WindowsCommandLine, DoubleByteCharactersFollowTheAnsiCodePage) {
  const std::string line = "vantrel a \x81\\\" b\" c";
  EXPECT_EQ(run_raw(VANTREL_EXE, line).out,
            class_text("A", "\x81\"", "b c"));
  // Wine takes the ANSI code page from the locale.
  setenv("LC_ALL", "ja_JP.UTF-8", 1);
  const Result japanese = run_raw(VANTREL_EXE, line);
  unsetenv("LC_ALL");
  EXPECT_EQ(japanese.out, class_text("A", "\x81\\ B", "c"));
}

}  // namespace
