// The patterns matched without regard to ASCII case, as on Windows, held
// against git itself with core.ignoreCase on: random patterns in one
// .gitignore, random paths of mixed case, and for each path the line that
// decides, by `git check-ignore -v -n` and by the patterns read here.
// IGNORE_SEED replays a run.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "osklet-files/ignore_pattern.h"
#include "tests/support/outside_tree.h"
#include "tests/support/subprocess.h"

namespace {

namespace fs = std::filesystem;
using osklet_files::IgnorePattern;

template <typename T, std::size_t N>
const T& one_of(std::mt19937_64& random, const T (&items)[N]) {
  return items[random() % N];
}

std::string random_pattern(std::mt19937_64& random) {
  static const char* const kPieces[] = {
      "a", "A", "ab", "AB", "aB", "*.e", "*.E", "[a-c]", "[A-C]", "[!a]",
      "[^B]*", "[[:upper:]]", "[[:lower:]]*", "?", "*", "**", "x.e", "X.E",
      "b[1]", "B\\[1]", "[aB]b", "\\A", "[Z-a]", "[a-Z]"};
  std::string p;
  if (random() % 5 == 0)
    p += '!';
  if (random() % 4 == 0)
    p += '/';
  const std::size_t n = 1 + random() % 3;
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0)
      p += random() % 6 == 0 ? "/**/" : "/";
    p += one_of(random, kPieces);
  }
  return p;
}

std::string random_path(std::mt19937_64& random) {
  static const char* const kNames[] = {"a", "A", "ab", "AB", "Ab", "x.e",
                                       "X.E", "b1", "B1", "b[1]", "_",
                                       "z", "Z", "c"};
  std::string path;
  const std::size_t n = 1 + random() % 3;
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0)
      path += '/';
    path += one_of(random, kNames);
  }
  return path;
}

// git with core.ignoreCase on, in a repository of its own: whether it
// ignores each of `paths` (files that need not be there).
std::vector<bool> git_ignores(const fs::path& root, const std::string& text,
                              const std::vector<std::string>& paths) {
  const fs::path repo = root / "r";
  fs::create_directories(repo / ".git" / "objects");
  fs::create_directories(repo / ".git" / "refs");
  std::ofstream(repo / ".git" / "HEAD") << "ref: refs/heads/main\n";
  std::ofstream(repo / ".gitignore", std::ios::trunc) << text;
  std::vector<bool> ignored;
  for (const std::string& path : paths)
    ignored.push_back(
        subprocess::run({"/usr/bin/env", "GIT_CONFIG_NOSYSTEM=1",
                         "HOME=" + root.string(),
                         "XDG_CONFIG_HOME=" + root.string(), GIT_PATH, "-C",
                         repo.string(), "-c", "core.ignoreCase=true",
                         "check-ignore", "-q", "--no-index", path})
            .status == 0);
  return ignored;
}

// Classes and escapes, where git folds the byte and not what the pattern
// names: the cases that found faults in a first matcher that folded both.
TEST(IgnoreFoldOracle, ClassesAndEscapesFoldAsGitFoldsThem) {
  if (std::string(GIT_PATH).empty())
    GTEST_SKIP() << "no git here:\ninstall git";
  struct Case {
    const char* pattern;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"[!a]", {"a", "A", "b"}},
      {"[A]", {"a", "A"}},
      {"[a]", {"a", "A"}},
      {"\\A", {"a", "A"}},
      {"\\a", {"a", "A"}},
      {"[^B]", {"b", "B", "a"}},
      {"[A-c]", {"d", "D", "z", "_"}},
      {"[a-Z]", {"a", "A", "m"}},
      {"[Z-a]", {"z", "Z", "b", "_"}},
      {"[[:upper:]]", {"a", "A", "1"}},
      {"[[:lower:]]", {"a", "A"}},
      {"x[\\B]", {"xb", "xB"}},
  };
  outside_tree::Folder folder;
  for (const Case& c : cases) {
    const std::vector<bool> git =
        git_ignores(folder.root(), std::string(c.pattern) + "\n", c.names);
    const IgnorePattern pattern(c.pattern);
    for (std::size_t i = 0; i < c.names.size(); ++i)
      EXPECT_EQ(pattern.matches(c.names[i], c.names[i], false, true), git[i])
          << c.pattern << " on " << c.names[i];
  }
}

TEST(IgnoreFoldOracle, MatchesAsGitDoesWithIgnoreCase) {
  if (std::string(GIT_PATH).empty())
    GTEST_SKIP() << "no git here:\ninstall git";
  const char* seed_text = std::getenv("IGNORE_SEED");
  const std::uint64_t seed = seed_text && *seed_text
                                 ? std::strtoull(seed_text, nullptr, 10)
                                 : std::random_device()();
  std::cout << "IGNORE_SEED=" << seed << "\n";
  std::mt19937_64 random(seed);
  outside_tree::Folder folder;
  const fs::path repo = folder.root() / "r";
  fs::create_directories(repo / ".git" / "objects");
  fs::create_directories(repo / ".git" / "refs");
  std::ofstream(repo / ".git" / "HEAD") << "ref: refs/heads/main\n";
  std::size_t decided = 0;
  for (int round = 0; round < 40; ++round) {
    std::vector<std::string> lines;
    std::string text;
    for (int i = 0; i < 25; ++i) {
      lines.push_back(random_pattern(random));
      text += lines.back() + "\n";
    }
    std::ofstream(repo / ".gitignore", std::ios::trunc) << text;
    std::vector<IgnorePattern> patterns;
    osklet_files::read_ignore_lines(text, patterns);
    ASSERT_EQ(patterns.size(), lines.size());
    std::vector<std::string> paths;
    std::string input;
    for (int i = 0; i < 100; ++i) {
      paths.push_back(random_path(random));
      input += paths.back() + '\0';
    }
    const subprocess::Result r = subprocess::run(
        {"/usr/bin/env", "GIT_CONFIG_NOSYSTEM=1",
         "HOME=" + folder.root().string(),
         "XDG_CONFIG_HOME=" + folder.root().string(), GIT_PATH, "-C",
         repo.string(), "-c", "core.ignoreCase=true", "check-ignore",
         "--no-index", "-v", "-n", "-z", "--stdin"},
        input);
    ASSERT_TRUE(r.status == 0 || r.status == 1) << r.err;
    // SOURCE, LINE, PATTERN, PATH, each ended by a NUL.
    std::vector<std::string> fields;
    for (std::size_t at = 0; at < r.out.size();) {
      const std::size_t end = r.out.find('\0', at);
      fields.push_back(r.out.substr(at, end - at));
      at = end + 1;
    }
    ASSERT_EQ(fields.size(), 4 * paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
      const std::string& path = fields[4 * i + 3];
      ASSERT_EQ(path, paths[i]);
      // The line that excludes a folder on the way decides for all below
      // it, as the walk never goes there; else the path's own.
      std::size_t line = 0;  // the last matching, from 1; 0: none
      for (std::size_t end = 0; end != std::string::npos && line == 0;) {
        end = path.find('/', end + 1);
        const std::string part = path.substr(0, end);
        const std::size_t slash = part.rfind('/');
        const std::string name =
            slash == std::string::npos ? part : part.substr(slash + 1);
        const bool folder = end != std::string::npos;
        for (std::size_t p = patterns.size(); p-- > 0;)
          if (patterns[p].matches(part, name, folder, true)) {
            if (!folder || !patterns[p].negated())
              line = p + 1;
            break;
          }
      }
      const std::string& git_line = fields[4 * i + 1];
      const std::string ours = std::to_string(line);
      EXPECT_EQ(ours, git_line.empty() ? std::string("0") : git_line)
          << "seed " << seed << ": " << path << " against\n"
          << text;
      decided += line != 0;
    }
    if (::testing::Test::HasFailure())
      break;
  }
  EXPECT_GT(decided, 0u);
}

}  // namespace
