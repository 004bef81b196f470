#include "osklet-files/ignore_pattern.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using osklet_files::Glob;
using osklet_files::IgnorePattern;
using osklet_files::read_ignore_lines;

struct Match {
  const char* pattern;
  const char* path;  // below the pattern's folder
  bool is_folder;
  bool matches;
};

std::string_view last_name(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

TEST(IgnorePattern, MatchesAsGitDocumentsIt) {
  const Match cases[] = {
      // No slash: the name at any depth; a trailing slash: folders only.
      {"a.e", "a.e", false, true},
      {"a.e", "x/y/a.e", false, true},
      {"a.e", "a.e/b.e", false, false},  // the folder a.e is its own entry
      {"build/", "build", true, true},
      {"build/", "build", false, false},
      {"build/", "src/build", true, true},
      // A slash at the start or in the middle anchors to the folder.
      {"/a.e", "a.e", false, true},
      {"/a.e", "x/a.e", false, false},
      {"x/a.e", "x/a.e", false, true},
      {"x/a.e", "y/x/a.e", false, false},
      {"x/*.e", "x/a.e", false, true},
      {"x/*.e", "x/y/a.e", false, false},
      // Wildcards never match a slash.
      {"a?b.e", "a/b.e", false, false},
      {"a[!x]b.e", "a/b.e", false, false},
      {"x*/a.e", "x/y/a.e", false, false},
      {"x*/a.e", "xy/a.e", false, true},
      // "**" between slashes matches across them; elsewhere it is a '*'.
      {"**/a.e", "a.e", false, true},
      {"**/a.e", "x/y/a.e", false, true},
      {"**/x/a.e", "q/x/a.e", false, true},
      {"x/**", "x/y/a.e", false, true},
      {"x/**", "x", true, false},
      {"x/**/a.e", "x/a.e", false, true},
      {"x/**/a.e", "x/p/q/a.e", false, true},
      // As git has it: a run of stars that begins the wildcards, after a
      // pattern's literal start, counts as after a slash.
      {"x/a**/b.e", "x/ay/z/b.e", false, true},
      {"x/a*b**/c.e", "x/ayb/z/c.e", false, false},
      {"a**.e", "ab.e", false, true},
      // Classes: ranges, '!' and '^', ']' first, named classes.
      {"[a-c].e", "b.e", false, true},
      {"[a-c].e", "d.e", false, false},
      {"[!a].e", "a.e", false, false},
      {"[^a].e", "b.e", false, true},
      {"[]a].e", "].e", false, true},
      {"[a-].e", "-.e", false, true},
      {"[[:digit:]].e", "7.e", false, true},
      {"[[:digit:]].e", "x.e", false, false},
      // Escapes; a malformed class or a '\' at the end matches nothing.
      {"\\*.e", "*.e", false, true},
      {"\\*.e", "a.e", false, false},
      {"\\!n.e", "!n.e", false, true},
      {"\\#h.e", "#h.e", false, true},
      {"[a.e", "[a.e", false, false},
      {"[[:nope:]].e", "a.e", false, false},
      {"a.e\\", "a.e", false, false},
  };
  for (const Match& c : cases) {
    const IgnorePattern p(c.pattern);
    EXPECT_EQ(p.matches(c.path, last_name(c.path), c.is_folder, false),
              c.matches)
        << c.pattern << " on " << c.path;
  }
}

TEST(IgnorePattern, FoldsAsciiCaseOnlyWhenAsked) {
  const IgnorePattern literal("Build/");
  EXPECT_FALSE(literal.matches("build", "build", true, false));
  EXPECT_TRUE(literal.matches("build", "build", true, true));
  const IgnorePattern path("Src/*.E");
  EXPECT_TRUE(path.matches("src/a.e", "a.e", false, true));
  EXPECT_FALSE(path.matches("src/a.e", "a.e", false, false));
  const IgnorePattern range("[A-C].e");
  EXPECT_TRUE(range.matches("b.e", "b.e", false, true));
  EXPECT_FALSE(range.matches("b.e", "b.e", false, false));
  // Bytes past ASCII are compared as they are.
  const IgnorePattern accent("\xC3\x89.e");  // É
  EXPECT_FALSE(accent.matches("\xC3\xA9.e", "\xC3\xA9.e", false, true));
}

TEST(IgnorePattern, ReadsFilesAsGitDoes) {
  struct Read {
    const char* text;
    std::vector<const char*> patterns;  // what each line becomes
  };
  const Read cases[] = {
      {"a\nb\n", {"a", "b"}},
      {"a\r\nb\r\n", {"a", "b"}},                 // CR LF
      {"\xEF\xBB\xBF" "a\n", {"a"}},              // byte-order mark
      {"a\nb", {"a", "b"}},                       // no LF at the end
      {"# c\n\n   \n#\na\n", {"a"}},              // comments and blanks
      {" # not a comment\n", {" #"}},             // '#' not first
      {"a  \n", {"a"}},                           // trailing spaces
      {"a\\ \n", {"a\\ "}},                       // an escaped one kept
      {"a\\  \n", {"a\\ "}},
      {"a \\\n", {"a \\"}},                       // a lone '\' at the end
      {"a\t\n", {"a\t"}},                         // tabs stay
      {"!\n/\n!/\n", {}},                         // nothing to match
  };
  for (const Read& c : cases) {
    std::vector<IgnorePattern> read;
    read_ignore_lines(c.text, read);
    ASSERT_EQ(read.size(), c.patterns.size()) << c.text;
    for (std::size_t i = 0; i < read.size(); ++i) {
      // Each read pattern matches the names its line names.
      const IgnorePattern expected(c.patterns[i]);
      EXPECT_EQ(read[i].negated(), expected.negated()) << c.text;
      EXPECT_EQ(read[i].folders_only(), expected.folders_only()) << c.text;
    }
  }
  // The kept space and tab are part of the name matched.
  std::vector<IgnorePattern> read;
  read_ignore_lines("s\\ \nt\t\n", read);
  ASSERT_EQ(read.size(), 2u);
  EXPECT_TRUE(read[0].matches("s ", "s ", true, false));
  EXPECT_FALSE(read[0].matches("s", "s", true, false));
  EXPECT_TRUE(read[1].matches("t\t", "t\t", false, false));
  // A comment mark that is escaped begins a pattern.
  read.clear();
  read_ignore_lines("\\#h.e\n", read);
  ASSERT_EQ(read.size(), 1u);
  EXPECT_TRUE(read[0].matches("#h.e", "#h.e", false, false));
}

TEST(Glob, TakesTimeInProportionToItsTextNotBacktracking) {
  // Stars that a backtracking matcher would try in every combination.
  std::string glob;
  for (int i = 0; i < 40; ++i)
    glob += "*a";
  glob += "b";
  const Glob g(glob, true);
  EXPECT_FALSE(g.matches(std::string(200, 'a'), false));
  EXPECT_TRUE(g.matches(std::string(200, 'a') + "b", false));
}

}  // namespace
