#include "osklet-files/git_config.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using osklet_files::config_excludes_file;

TEST(GitConfig, ReadsCoreExcludesFileAsGitDoes) {
  struct Case {
    const char* text;
    std::optional<std::string> value;
  };
  const Case cases[] = {
      {"[core]\n\texcludesFile = ~/ignore\n", "~/ignore"},
      {"[CORE]\n\tEXCLUDESFILE=x\n", "x"},           // names in any case
      {"[core] excludesfile = x\n", "x"},            // on the header's line
      {"[core]\nexcludesfile = a\nexcludesfile = b\n", "b"},  // the last
      {"[core]\nexcludesfile = a\n[user]\nexcludesfile = b\n", "a"},
      {"[core \"x\"]\nexcludesfile = a\n", std::nullopt},  // a subsection
      {"[core.x]\nexcludesfile = a\n", std::nullopt},
      {"[core]\nexcludesfile = \"a b\" # c\n", "a b"},
      {"[core]\nexcludesfile = a  b  ; c\n", "a  b"},
      {"[core]\nexcludesfile = a\tb\n", "a b"},       // a blank is a space
      {"[core]\nexcludesfile = \"a;b#c\"\n", "a;b#c"},
      {"[core]\nexcludesfile = a\\\\b\\\"c\\td\n", "a\\b\"c\td"},
      {"[core]\nexcludesfile = a\\\nb\n", "ab"},     // a continued line
      {"[core]\r\nexcludesfile = a\r\n", "a"},        // CR LF
      {"\xEF\xBB\xBF[core]\nexcludesfile = a\n", "a"},
      {"# [core]\n; excludesfile = a\n", std::nullopt},
      {"[core]\nexcludesfile = a\nexcludesfile\n", std::nullopt},  // true
      {"[core]\nexcludesfileX = a\n", std::nullopt},
      {"[include]\npath = other\n", std::nullopt},
      // A line git refuses ends the reading; what came before stands.
      {"[core]\nexcludesfile = a\nexcludesfile = \"b\n", "a"},
      {"[core]\nexcludesfile = a\n= b\nexcludesfile = c\n", "a"},
      {"[core]\nexcludesfile = a\\q\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(config_excludes_file(c.text), c.value) << c.text;
}

}  // namespace
