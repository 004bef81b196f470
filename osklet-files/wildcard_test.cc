#include "osklet-files/wildcard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using osklet_files::expansion;
using osklet_files::has_wildcard;

TEST(Wildcard, OnlyInTheLastName) {
  for (const char* path : {"*.e", "src\\*.e", "src/a?.e", "D:*", "D:x?",
                           "C:\\s*c\\*", "\\\\srv\\sh\\?.e"})
    EXPECT_TRUE(has_wildcard(path)) << path;
  for (const char* path : {"a.e", "s*c\\a.e", "s?c/a.e", "", "D:", "src\\",
                           "C:\\*\\"})
    EXPECT_FALSE(has_wildcard(path)) << path;
}

// The matches come in byte order of their names, upper case before
// lower and names beyond ASCII last, after the folder as written.
TEST(Wildcard, GivesTheMatchesInByteOrderAfterTheFolderAsWritten) {
  struct Case {
    std::string path;
    std::vector<std::string> names;
    std::vector<std::string> paths;
  };
  const std::vector<Case> cases = {
      {"*.e",
       {"b.e", "\xCE\xA9mega.e", "Omega.e", "a.e", "\xC3\xA9.e", "B.e"},
       {"B.e", "Omega.e", "a.e", "b.e", "\xC3\xA9.e", "\xCE\xA9mega.e"}},
      {"src/sub\\?.e", {"y.e", "x.e"}, {"src/sub\\x.e", "src/sub\\y.e"}},
      {"D:*", {"sub", "a.e"}, {"D:a.e", "D:sub"}},
      {"C:\\*", {"Windows", "a"}, {"C:\\Windows", "C:\\a"}},
      // "." and ".." never; other names with a leading "." only for a
      // pattern that begins with one.
      {"*", {".", "..", ".git", "a", ".hidden.e"}, {"a"}},
      {"x\\.*", {".", "..", ".git", ".hidden.e"}, {"x\\.git", "x\\.hidden.e"}},
      {"*.e", {}, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(expansion(c.path, c.names), c.paths) << c.path;
}

}  // namespace
