#include "osklet-files/unified_diff.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using osklet_files::diff_name;

TEST(UnifiedDiff, NamesFilesAsGitDoes) {
  const std::pair<std::string, std::string> cases[] = {
      {"x.e", "a/x.e"},
      {"./x.e", "a/x.e"},
      {"././sub/x.e", "a/sub/x.e"},
      {"sub/./x.e", "a/sub/./x.e"},
      {"sp ace.e", "a/sp ace.e"},
      {"-dash.e", "a/-dash.e"},
      {"quo\"te.e", "\"a/quo\\\"te.e\""},
      {"back\\slash.e", "\"a/back\\\\slash.e\""},
      {"tab\there.e", "\"a/tab\\there.e\""},
      {"new\nline.e", "\"a/new\\nline.e\""},
      {"\x01.e", "\"a/\\001.e\""},
      {"\x7F.e", "\"a/\\177.e\""},
      {"\xC3\xA9t\xC3\xA9.e", "\"a/\\303\\251t\\303\\251.e\""},
  };
  for (const auto& [shown, named] : cases)
    EXPECT_EQ(diff_name("a/", shown), named) << shown;
}

std::string diff_of(std::string_view name, std::string_view text) {
  std::string diff;
  osklet_files::unified_diff(
      name, text, checker::fix_text(text, {}),
      [](void* context, std::string_view piece) {
        static_cast<std::string*>(context)->append(piece);
      },
      &diff);
  return diff;
}

// Changes up to six unchanged lines apart share a hunk, with three lines
// of context around; changes on lines one after another show all the old
// lines, then all the new.
TEST(UnifiedDiff, MakesHunksWithThreeLinesOfContext) {
  std::string text;
  for (int i = 1; i <= 30; ++i)
    text += i == 2 || i == 9 || i == 10 || i == 20 ? "x  " + std::to_string(i) + "\n"
                                                    : std::to_string(i) + "\n";
  EXPECT_EQ(diff_of("f.e", text),
            "diff --git a/f.e b/f.e\n"
            "--- a/f.e\n"
            "+++ b/f.e\n"
            "@@ -1,13 +1,13 @@\n"
            " 1\n"
            "-x  2\n"
            "+x 2\n"
            " 3\n 4\n 5\n 6\n 7\n 8\n"
            "-x  9\n"
            "-x  10\n"
            "+x 9\n"
            "+x 10\n"
            " 11\n 12\n 13\n"
            "@@ -17,7 +17,7 @@\n"
            " 17\n 18\n 19\n"
            "-x  20\n"
            "+x 20\n"
            " 21\n 22\n 23\n");
  EXPECT_EQ(diff_of("f.e", "a\n"), "");
}

TEST(UnifiedDiff, TellsALastLineWithoutItsLineEnd) {
  EXPECT_EQ(diff_of("sp ace.e", "a\nb  c"),
            "diff --git a/sp ace.e b/sp ace.e\n"
            "--- a/sp ace.e\t\n"
            "+++ b/sp ace.e\t\n"
            "@@ -1,2 +1,2 @@\n"
            " a\n"
            "-b  c\n"
            "\\ No newline at end of file\n"
            "+b c\n"
            "\\ No newline at end of file\n");
  // A last line of nothing but blanks goes whole, its lack of a line end
  // with it.
  EXPECT_EQ(diff_of("f.e", "a\n\t  "),
            "diff --git a/f.e b/f.e\n"
            "--- a/f.e\n"
            "+++ b/f.e\n"
            "@@ -1,2 +1 @@\n"
            " a\n"
            "-\t  \n"
            "\\ No newline at end of file\n");
  EXPECT_EQ(diff_of("f.e", "  "),
            "diff --git a/f.e b/f.e\n"
            "--- a/f.e\n"
            "+++ b/f.e\n"
            "@@ -1 +0,0 @@\n"
            "-  \n"
            "\\ No newline at end of file\n");
  // Bytes as they are: CR LF lines, and the part after a Ctrl-Z as
  // context.
  EXPECT_EQ(diff_of("f.e", "x  y\r\n\x1A  z\r\n"),
            "diff --git a/f.e b/f.e\n"
            "--- a/f.e\n"
            "+++ b/f.e\n"
            "@@ -1,2 +1,2 @@\n"
            "-x  y\r\n"
            "+x y\r\n"
            " \x1A  z\r\n");
}

}  // namespace
