/*
 * Checks which source decides for an entry, with rules built by hand from short pattern texts, so
 * no ignore files are read. The tests make the rules of a starting folder, go down with below(),
 * add a folder's patterns with with_files() and ask excluded() about single names. Case folding is
 * passed as false, so the results do not hang on the platform's default.
 */
#include "osklet-files/ignore_rules.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using osklet_files::IgnorePatterns;
using osklet_files::IgnoreRepository;
using osklet_files::IgnoreRules;
using osklet_files::read_ignore_lines;

IgnorePatterns lines(const char* text) {
  IgnorePatterns p;
  read_ignore_lines(text, p);
  return p;
}

std::shared_ptr<const IgnoreRepository> repository(const char* info,
                                                   const char* global) {
  auto r = std::make_shared<IgnoreRepository>();
  r->info_exclude = lines(info);
  r->excludes_file = lines(global);
  return r;
}

TEST(IgnoreRules, TheFirstSourceThatMatchesDecides) {
  // Global excludes *.e, info/exclude takes a.e back, the top's .gitignore
  // excludes it again, a deeper .gitignore takes it back once more.
  const IgnoreRules top =
      IgnoreRules({}, repository("!a.e\n", "*.e\n"), false)
          .with_files(lines("a.e\n"));
  EXPECT_TRUE(top.excluded("a.e", false));
  EXPECT_TRUE(top.excluded("b.e", false));   // only the global file says
  EXPECT_FALSE(top.excluded("b.x", false));  // nothing matches
  // sub keeps top's level behind its own: a.e is settled by !a.e here, while b.e, which neither
  // ignore file matches, still reaches the global *.e.
  const IgnoreRules sub = top.below("sub").with_files(lines("!a.e\n"));
  EXPECT_FALSE(sub.excluded("a.e", false));
  EXPECT_TRUE(sub.excluded("b.e", false));
  // Within one file, the last matching line.
  const IgnoreRules last =
      IgnoreRules({}, nullptr, false).with_files(lines("*.e\n!a.e\nab.e\n"));
  EXPECT_FALSE(last.excluded("a.e", false));
  EXPECT_TRUE(last.excluded("ab.e", false));
  EXPECT_TRUE(last.excluded("b.e", false));
}

TEST(IgnoreRules, ExcludesAreAboveEveryFile) {
  IgnorePatterns excludes;
  excludes.emplace_back("a.e");
  const IgnoreRules rules =
      IgnoreRules(std::move(excludes), nullptr, false)
          .below("x")
          .with_files(lines("!a.e\n"));
  // The re-inclusion in x's file is not reached, as the excludes are asked first.
  EXPECT_TRUE(rules.excluded("a.e", false));
}

TEST(IgnoreRules, PathsAreAnchoredAtTheFolderOfTheirFile) {
  IgnorePatterns excludes;
  excludes.emplace_back("/x/y/a.e");  // from where the rules start
  const IgnoreRules x = IgnoreRules(std::move(excludes), nullptr, false)
                            .below("x")
                            .with_files(lines("/y/b.e\nq/c.e\n"));
  const IgnoreRules y = x.below("y").with_files(lines("/d.e\n"));
  // Seen from the start this entry is x/y/a.e, three names like the pattern; b.e below is y/b.e
  // seen from x, two names.
  EXPECT_TRUE(y.excluded("a.e", false));
  EXPECT_TRUE(y.excluded("b.e", false));
  EXPECT_TRUE(y.excluded("d.e", false));
  EXPECT_FALSE(y.below("q").excluded("c.e", false));  // x/y/q, not x/q
  // Seen from x the path is q/c.e, two names like the pattern; in y/q it was y/q/c.e, three.
  EXPECT_TRUE(x.below("q").excluded("c.e", false));
  // with_files() returned new rules for y, so x did not get /d.e.
  EXPECT_FALSE(x.excluded("d.e", false));
}

TEST(IgnoreRules, ANestedRepositoryStartsAfresh) {
  IgnorePatterns excludes;
  excludes.emplace_back("/lib/z.e");  // still from the outer top
  const IgnoreRules outer =
      IgnoreRules(std::move(excludes), repository("o.e\n", ""), false)
          .with_files(lines("a.e\n/lib/b.e\n"));
  const IgnoreRules inner =
      outer.below("lib", repository("i.e\n", "")).with_files(lines("c.e\n"));
  // The next three names would be excluded if the outer ignore file or info/exclude carried over
  // into lib.
  EXPECT_FALSE(inner.excluded("a.e", false));
  EXPECT_FALSE(inner.excluded("b.e", false));
  EXPECT_FALSE(inner.excluded("o.e", false));
  EXPECT_TRUE(inner.excluded("i.e", false));
  EXPECT_TRUE(inner.excluded("c.e", false));
  EXPECT_TRUE(inner.excluded("z.e", false));
  // And anchors its own paths at its top.
  const IgnoreRules deeper = outer.below("lib", repository("/q/i.e\n", ""));
  // The repository's depth is 1 and q's is 2, so /q/i.e is tried on q/i.e, not on lib/q/i.e.
  EXPECT_TRUE(deeper.below("q").excluded("i.e", false));
}

}  // namespace
