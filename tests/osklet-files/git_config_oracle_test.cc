// The reader of core.excludesFile held against git's own reading of the
// same config files (`git config --file FILE --get core.excludesFile`),
// wherever git takes the file; where git refuses it, the reader keeps
// what came before the line it refuses (not compared).

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

#include "osklet-files/git_config.h"
#include "tests/support/outside_tree.h"
#include "tests/support/subprocess.h"

namespace {

TEST(GitConfigOracle, ReadsExcludesFileAsGitConfigDoes) {
  if (std::string(GIT_PATH).empty())
    GTEST_SKIP() << "no git here:\ninstall git";
  // Each text goes through the file and through the reader unchanged. The cases cover the folding
  // of section and key names, subsections, quoting, escapes, line joins and near misses such as
  // `excludesfileX`; the last one, "", leaves the file empty.
  const char* const kTexts[] = {
      "[core]\n\texcludesFile = ~/ignore\n",
      "[CORE]\n\tEXCLUDESFILE=x\n",
      "[core] excludesfile = x\n",
      "[core]\nexcludesfile = a\nexcludesfile = b\n",
      "[core]\nexcludesfile = a\n[user]\nexcludesfile = b\n",
      "[core]\nexcludesfile = a\n[core]\nexcludesfile = c\n",
      "[core \"x\"]\nexcludesfile = a\n",
      "[core.x]\nexcludesfile = a\n",
      "[core]\nexcludesfile = \"a b\" # c\n",
      "[core]\nexcludesfile = a  b  ; c\n",
      "[core]\nexcludesfile = a\tb\n",
      "[core]\nexcludesfile = \t a \t\n",
      "[core]\nexcludesfile = \"a;b#c\"\n",
      "[core]\nexcludesfile = \" a \"\n",
      "[core]\nexcludesfile = a\\\\b\\\"c\\td\\nz\n",
      "[core]\nexcludesfile = a\\\nb\n",
      "[core]\nexcludesfile = \"a\\\n b\"\n",
      "[core]\r\nexcludesfile = a\r\n",
      "\xEF\xBB\xBF[core]\nexcludesfile = a\n",
      "# [core]\n; excludesfile = a\n",
      "[core]\nexcludesfileX = a\n",
      "[core]\nexcludes-file = a\n",
      "[core]\nexcludesfile=\n",
      "[core]\n\texcludesFile = x\n\tignoreCase = true\n",
      "[include]\npath = other\n",
      "[core]\n  # a comment\n  excludesfile = a # b\n",
      "[core]excludesfile=a\n",
      "",
  };
  outside_tree::Folder folder;
  const std::string file = (folder.root() / "config").string();
  int compared = 0;
  for (const char* text : kTexts) {
    // The stream is a temporary that closes at the semicolon, so the text is on disk before git
    // starts. Binary mode keeps the CR LF case as written, and truncation drops the text of the
    // round before.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    const subprocess::Result r = subprocess::run(
        {"/usr/bin/env", "GIT_CONFIG_NOSYSTEM=1",
         "HOME=" + folder.root().string(), GIT_PATH, "config", "--file",
         file, "--get", "core.excludesFile"});
    const std::optional<std::string> ours =
        osklet_files::config_excludes_file(text);
    // `git config --get` ends with 1 when the key is not there, so the reader must find no value
    // either, which is not the same as an empty one.
    if (r.status == 1) {
      EXPECT_EQ(ours, std::nullopt) << text;
    } else if (r.status == 0) {
      // git ends the value with one newline, and just that one is cut. For `excludesfile=` the
      // output is "\n" and the value "", while a newline inside a value, as from the `\n` escape,
      // stays.
      ASSERT_FALSE(r.out.empty()) << text;
      EXPECT_EQ(ours, r.out.substr(0, r.out.size() - 1)) << text;
    } else {
      // With any other status git gave no answer to compare with, so the text is left out of the
      // count too.
      continue;
    }
    ++compared;
  }
  // Of the 28 texts at most 7 may be skipped, so a git that refuses nearly everything cannot pass
  // for agreement.
  EXPECT_GT(compared, 20);
}

}  // namespace
