// The files osklet-files' walk takes, held against git itself: random
// trees with random ignore files, and the files `git ls-files -o
// --exclude-standard` lists there (nothing is tracked), those that `git
// check-ignore` names for --force-exclude, git's own --exclude for ours,
// and .oskletignore outside a work tree against the same lines as a
// .gitignore inside one.
//
// The cases are seeded: a failure prints its seed and case, and
// IGNORE_SEED=S IGNORE_CASE=N replays that case alone. IGNORE_CASES sets
// how many are made (by default 2000).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/outside_tree.h"
#include "tests/support/subprocess.h"

namespace {

namespace fs = std::filesystem;

// Unset and empty both give `otherwise`. Text that does not begin with a number reads as 0, as
// strtoull does.
std::uint64_t environment_number(const char* name, std::uint64_t otherwise) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != 0 ? std::strtoull(v, nullptr, 10) : otherwise;
}

// Makes the folders above `path` and replaces a file already there, which to_osklet_files relies
// on when it shortens a .gitignore. The ASSERT leaves just this function: the caller goes on, with
// the failure recorded.
void write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out << text;
  ASSERT_TRUE(out.good()) << path;
}

// git with a home of the test's own and no system config.
std::vector<std::string> with_environment(const fs::path& home,
                                          std::vector<std::string> argv) {
  // The variables taken out would point git at another repository, index or user config than the
  // one under test. HOME and XDG_CONFIG_HOME then lead to what make_home wrote. `argv` may itself
  // begin with env, as the runs with -C do.
  std::vector<std::string> all = {
      "/usr/bin/env", "-u", "GIT_DIR", "-u", "GIT_WORK_TREE", "-u", "GIT_INDEX_FILE",
      "-u", "GIT_CONFIG_GLOBAL", "LC_ALL=C", "GIT_CONFIG_NOSYSTEM=1",
      "HOME=" + home.string(),
      "XDG_CONFIG_HOME=" + (home / "xdg").string()};
  all.insert(all.end(), argv.begin(), argv.end());
  return all;
}

// `end` closes a part rather than separating two: "a/b/" gives "a" and "b" with no empty third,
// while "a//b" does give an empty one in the middle.
std::vector<std::string> split(const std::string& text, char end) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t stop = text.find(end, start);
    // A last part without its `end` still counts; `start` then lands past the text and the loop
    // stops.
    if (stop == std::string::npos)
      stop = text.size();
    parts.push_back(text.substr(start, stop - start));
    start = stop + 1;
  }
  return parts;
}

// Only what the walk can take: ".e" files, no name beginning with '.'.
bool walkable(const std::string& path) {
  // At least one character must stand before ".e", and the case counts, so "a.E" is out.
  if (path.size() < 3 || path.compare(path.size() - 2, 2, ".e") != 0)
    return false;
  // The rule holds for folders as much as for the file: "a/.e" passes the test above but is
  // refused here for its last name.
  for (const std::string& name : split(path, '/'))
    if (name.empty() || name[0] == '.')
      return false;
  return true;
}

// The random makings of a case.
class Maker {
 public:
  // A case is replayed by drawing from the same seed in the same order, so a draw added, dropped
  // or moved changes what follows it in that case.
  explicit Maker(std::uint64_t seed) : random_(seed) {}

  bool chance(std::size_t percent) { return pick(100) < percent; }
  // `n` must be at least 1: with 0 the upper bound n - 1 would wrap to the largest size_t.
  std::size_t pick(std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_);
  }
  template <typename T, std::size_t N>
  const T& one_of(const T (&items)[N]) {
    return items[pick(N)];
  }

  // The names try a trailing space, brackets that a pattern would read as a class, and a folder
  // that ends like a wanted file. None of them is also in file_name(), so no path is made both a
  // folder and a file.
  std::string folder_name() {
    static const char* const kNames[] = {"a", "b", "ab", "A", "s ", "x.e",
                                         "b[1]"};
    return one_of(kNames);
  }
  // Many of these need escaping to be named literally in a pattern. "a.E" and "b.txt" are not
  // walkable, so git may list them but the comparison drops them.
  std::string file_name() {
    static const char* const kNames[] = {
        "a.e", "b.e", "ab.e", "A.e", "c d.e", "a*b.e", "[a].e", "#h.e",
        "!n.e", "a.E", "b.txt", "ba.e", "a\\b.e", "?.e"};
    return one_of(kNames);
  }

  // Sound and broken pieces are mixed on purpose of coverage: an unclosed "[a", the unknown class
  // "[[:nope:]]" and a lone backslash at the end must be read as git reads them, too.
  std::string segment() {
    static const char* const kSegments[] = {
        "a", "b", "ab", "A", "x.e", "a.e", "b.e", "ab.e", "*", "?", "a*",
        "*.e", "*b*", "[ab]*", "[!a].e", "[a-c]", "[^b]*", "[[:alpha:]]*",
        "\\*", "a?e", "**", "a**", "**b.e", "\\#h.e", "\\!n.e", "[]a]*",
        "[a-].e", "b\\[1]", "b[[]1]", "s\\ ", "s ", "a\\*b.e", "*\\*b.e",
        "[a", "[[:nope:]]", "?.e", "\\?.e", "a\\\\b.e", "[!]a]*", "c d.e",
        "A.e", "[A-Z].e", "x*", "*.E", "[[:digit:]]", "b[[:digit:]]]",
        "a[!x]b.e", "a?b.e", "a[^b]a.e", "a.e\\", "a\\", "s\\ \\ ",
        "[[:space:]]*", "a[/]b.e", "a**b.e", "ab**", "**.e", "[a-c-e]*"};
    return one_of(kSegments);
  }

  // Builds a pattern from left to right: negation, anchor, segments, ending, trailing blanks.
  // Nothing keeps the result sensible, as git's reading of it is the measure.
  std::string pattern() {
    std::string p;
    if (chance(20))
      p += '!';
    if (chance(20))
      p += '/';
    else if (chance(10))
      p += "**/";
    // pick(1) can give nothing but 0, so 70% have one segment outright. The other 30% spread
    // evenly over one, two and three, which makes 80% with one and 10% each with two and three.
    const std::size_t n = 1 + pick(chance(70) ? 1 : 3);
    for (std::size_t i = 0; i < n; ++i) {
      if (i > 0)
        p += chance(15) ? "/**/" : "/";
      p += segment();
    }
    if (chance(10))
      p += "/**";
    else if (chance(20))
      p += '/';
    // Blanks at the end are dropped unless escaped. After a segment that ends in a backslash, such
    // as "a\\", the first blank added here becomes an escaped one.
    if (chance(10))
      p += std::string(1 + pick(2), ' ');
    return p;
  }

  // An ignore file's text; `crlf`, `bom` as asked.
  std::string ignore_text(bool crlf, bool bom) {
    // The mark stands once, before the first line, so it touches that line's pattern or comment
    // alone.
    std::string text = bom ? "\xEF\xBB\xBF" : "";
    const std::size_t lines = 1 + pick(5);
    for (std::size_t i = 0; i < lines; ++i) {
      // About 8% of the lines are comments and 5% of the rest are empty or just blanks, neither of
      // which may act as a rule.
      if (chance(8))
        text += "# " + pattern();
      else if (chance(5))
        text += chance(50) ? "" : "   ";
      else
        text += pattern();
      // Lines before the last get their ending without a draw; the last one goes without in a
      // fifth of the texts, to try a file that stops in the middle of a line.
      if (i + 1 < lines || chance(80))
        text += crlf ? "\r\n" : "\n";
    }
    return text;
  }

 private:
  std::mt19937_64 random_;
};

// One tree and what was put in it. Folder keys end in '/', as in "a/b/", so that a key joined with
// a name is a path from `root`. `cut` has entries just for folders that are in `ignore` too; the
// two flags tell describe() which repository files to read back.
struct Case {
  fs::path root;
  std::vector<std::string> files;    // every file made, relative
  std::map<std::string, std::string> ignore;  // folder ("" the top): text
  std::map<std::string, std::size_t> cut;     // where .oskletignore begins
  bool info_exclude = false;
  bool repository_excludes = false;
};

// Global rules for a group: none, the XDG default file, or
// core.excludesFile in one of the user's configs.
void make_home(Maker& m, const fs::path& home) {
  // Made even when no rule goes into it, since with_environment names it in every run.
  fs::create_directories(home / "xdg");
  // The four outcomes are equally likely. "xdg/git/ignore" is the file git falls back on when no
  // config sets core.excludesFile.
  switch (m.pick(4)) {
    case 0:
      break;
    case 1:
      write(home / "xdg" / "git" / "ignore", m.ignore_text(false, false));
      break;
    case 2:
      // The mixed case of section and key and the "~/" must be handled as git does: names fold,
      // and "~" is the HOME given to the run.
      write(home / ".gitconfig",
            "[user]\n\tname = t\n[Core]\n\texcludesFile = ~/global-ignore\n");
      write(home / "global-ignore", m.ignore_text(m.chance(30), false));
      break;
    case 3:
      // The same key through the XDG config, here as a quoted absolute path with a space in it and
      // comments after the section and after the value.
      write(home / "xdg" / "git" / "config",
            "[core] # a comment\n  ExcludesFile = \"" + home.string() +
                "/other ignore\" ; and another\n");
      write(home / "other ignore", m.ignore_text(false, m.chance(30)));
      break;
  }
}

// Always a repository, for git's answer; its own files only for a case
// that stays in one.
void make_case(Maker& m, Case& c, bool repository_files, bool split_files) {
  // The top is the empty string, so the loops below can put any folder in front of a name without
  // a special case for it.
  std::vector<std::string> folders = {""};
  const std::size_t more = m.pick(6);
  for (std::size_t i = 0; i < more; ++i) {
    // A folder may be drawn under any made so far. The sum below is complete before push_back can
    // move the strings, so the reference is not used after that.
    const std::string& above = folders[m.pick(folders.size())];
    // A folder with three slashes, such as "a/b/ab/", gets none below it. The attempt is spent, so
    // there are at most five folders besides the top and often fewer.
    if (std::count(above.begin(), above.end(), '/') >= 3)
      continue;
    folders.push_back(above + m.folder_name() + "/");
  }
  // The same folder can be drawn twice, and unique drops neighbours alone, hence the sort. Without
  // it a folder would be filled twice and its second ignore text could replace the first.
  std::sort(folders.begin(), folders.end());
  folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
  for (const std::string& f : folders) {
    fs::create_directories(c.root / f);
    const std::size_t files = 1 + m.pick(4);
    for (std::size_t i = 0; i < files; ++i)
      c.files.push_back(f + m.file_name());
    // The top has an ignore file in 80% of the cases, a folder below it in 45%, so rules often
    // meet from several levels.
    if (m.chance(f.empty() ? 80 : 45)) {
      const std::string text = m.ignore_text(m.chance(20), m.chance(10));
      c.ignore[f] = text;
      if (split_files && m.chance(40)) {
        // At a line's start, past the mark: the rest goes to .oskletignore.
        std::vector<std::size_t> starts;
        // For "a\nb\n" the newline at 1 gives the start 2, and the one at 3 gives none, as nothing
        // follows it. So neither part of a cut is empty, and a text of one line stays whole.
        for (std::size_t i = 0; i < text.size(); ++i)
          if (text[i] == '\n' && i + 1 < text.size())
            starts.push_back(i + 1);
        if (!starts.empty())
          c.cut[f] = starts[m.pick(starts.size())];
      }
    }
  }
  std::sort(c.files.begin(), c.files.end());
  c.files.erase(std::unique(c.files.begin(), c.files.end()), c.files.end());
  // The files are empty, as the rules look at names and not at contents.
  for (const std::string& f : c.files)
    write(c.root / f, "");
  // The whole text goes into .gitignore first, cut or not: git must judge every line before
  // to_osklet_files moves some where git does not look.
  for (const auto& [folder, text] : c.ignore)
    write(c.root / folder / ".gitignore", text);
  // HEAD, objects and refs are what git needs to take the folder for a repository, so no `git
  // init` has to be run for each case.
  fs::create_directories(c.root / ".git" / "objects");
  fs::create_directories(c.root / ".git" / "refs");
  write(c.root / ".git" / "HEAD", "ref: refs/heads/main\n");
  // Outside a work tree .git is removed before the walk, so rules kept in it would count for git's
  // answer and be gone for the walk.
  if (!repository_files)
    return;
  if (m.chance(30)) {
    c.info_exclude = true;
    write(c.root / ".git" / "info" / "exclude",
          m.ignore_text(m.chance(20), false));
  }
  if (m.chance(15)) {
    c.repository_excludes = true;
    // This setting takes the place of one from the user's config. Its path is relative, and git is
    // started with -C at the root it is meant from.
    write(c.root / ".git" / "config",
          "[core]\n\trepositoryformatversion = 0\n"
          "\texcludesfile = .git/own-excludes\n");
    write(c.root / ".git" / "own-excludes", m.ignore_text(false, false));
  }
}

// Moves each cut file's tail to .oskletignore; outside git, the whole of
// each .gitignore.
void to_osklet_files(Case& c, bool in_git) {
  // Must run after git has answered for the case, since it takes away the files that answer came
  // from.
  for (const auto& [folder, text] : c.ignore) {
    const fs::path dir = c.root / folder;
    if (!in_git) {
      fs::rename(dir / ".gitignore", dir / ".oskletignore");
      continue;
    }
    const auto cut = c.cut.find(folder);
    if (cut == c.cut.end())
      continue;
    // With a cut at 2, "a\nb\n" becomes "a\n" here and "b\n" in .oskletignore. Git saw both in one
    // file, where the last match wins, so the walk agrees just when it ranks .oskletignore after
    // the .gitignore beside it.
    write(dir / ".gitignore", text.substr(0, cut->second));
    write(dir / ".oskletignore", text.substr(cut->second));
  }
  // Without .git, the walk finds no repository at the case's root and has the .oskletignore files
  // to go by.
  if (!in_git)
    fs::remove_all(c.root / ".git");
}

// The ignore texts come from memory, as they were before the cut, with line ends made visible. The
// two repository files are read from disk, so this must run before the group's folder is removed.
std::string describe(const Case& c) {
  std::ostringstream out;
  for (const auto& [folder, text] : c.ignore) {
    out << "  " << folder << ".gitignore";
    if (const auto cut = c.cut.find(folder); cut != c.cut.end())
      out << " (.oskletignore from byte " << cut->second << ")";
    out << ": ";
    for (const char ch : text)
      out << (ch == '\n' ? std::string("\\n") : ch == '\r' ? "\\r"
                                                           : std::string(1, ch));
    out << "\n";
  }
  if (c.info_exclude)
    out << "  info/exclude: " << subprocess::read_file(
                                     (c.root / ".git/info/exclude").string())
        << "\n";
  if (c.repository_excludes)
    out << "  .git/own-excludes: "
        << subprocess::read_file((c.root / ".git/own-excludes").string())
        << "\n";
  out << "  files:";
  for (const std::string& f : c.files)
    out << " '" << f << "'";
  return out.str();
}

// Keeps the names under `prefix`, without it, that the walk could take. The prefix must end in
// '/': "c1/" does not match "c10/a.e", where "c1" would. An empty one lets every name through.
// Being a set, the result ignores order and repeats.
std::set<std::string> walkable_lines(const std::string& text, char end,
                                     const std::string& prefix) {
  std::set<std::string> names;
  for (std::string name : split(text, end)) {
    if (name.compare(0, prefix.size(), prefix) != 0)
      continue;
    name.erase(0, prefix.size());
    if (walkable(name))
      names.insert(name);
  }
  return names;
}

std::string shown(const std::set<std::string>& names) {
  std::string s;
  for (const std::string& n : names)
    s += " '" + n + "'";
  return s;
}

// Summed over the groups. At the end `compared` must lie above 0 and below `files`, or git's rules
// would have hidden everything or nothing and the agreement would mean little.
struct Counts {
  std::size_t cases = 0;
  std::size_t files = 0;     // walkable files made
  std::size_t compared = 0;  // of those, what git takes
};

// One group of cases under `group`, sharing a home and --exclude patterns.
void run_group(std::uint64_t seed, std::size_t first, std::size_t count,
               const fs::path& group, bool in_git, Counts& counts) {
  // Home and --exclude patterns hang on the seed and the group's first case alone, so a group run
  // by itself gets the same ones again.
  Maker g(seed * 1000003 + first);
  const fs::path home = group / "home";
  if (in_git)
    make_home(g, home);
  else
    fs::create_directories(home / "xdg");
  // Outside a work tree the list stays empty, and so does the home, so that git's answer rests on
  // the .gitignore files that become .oskletignore.
  std::vector<std::string> excludes;
  if (in_git)
    for (std::size_t n = g.pick(3); n > 0; --n)
      excludes.push_back(g.pattern());

  std::vector<Case> cases(count);
  // expected[i] is what the plain walk must give, with the --exclude patterns; kept[i] is what
  // --force-exclude must leave of the files named to it, without them.
  std::vector<std::set<std::string>> expected(count), kept(count);
  std::string all_files;  // for --force-exclude, NUL-ended
  for (std::size_t i = 0; i < count; ++i) {
    Case& c = cases[i];
    std::string name = "c";
    name += std::to_string(first + i);
    c.root = group / name;
    // Each case has its own generator, so what one case draws does not shift the next. The + 1
    // keeps the factor from being 0 for case 0, which would leave the bare seed.
    Maker m(seed ^ (0x9E3779B97F4A7C15ULL * (first + i + 1)));
    make_case(m, c, in_git, in_git);
    // -z ends names with NUL and leaves them unquoted; otherwise git would quote a name such as
    // "a\\b.e" and it would not compare equal.
    std::vector<std::string> git = {GIT_PATH, "-C", c.root.string(),
                                    "ls-files", "-z", "-o",
                                    "--exclude-standard"};
    for (const std::string& e : excludes)
      git.push_back("--exclude=" + e);
    const subprocess::Result listed =
        subprocess::run(with_environment(home, git));
    ASSERT_EQ(listed.status, 0) << listed.err;
    expected[i] = walkable_lines(listed.out, '\0', "");
    if (!in_git)
      continue;
    std::string candidates;
    for (const std::string& f : c.files) {
      if (!walkable(f))
        continue;
      // The NUL is added as a char. A literal "\0" would add nothing, as it reads as an empty
      // string, and the names would run together.
      candidates += f + '\0';
      all_files += c.root.filename().string() + "/" + f + '\0';
    }
    const subprocess::Result ignored = subprocess::run(
        with_environment(home, {GIT_PATH, "-C", c.root.string(), "check-ignore",
                                "--stdin", "-z"}),
        candidates);
    // check-ignore ends with 0 when it names a path and with 1 when none is ignored; both are
    // answers, anything else is an error.
    ASSERT_TRUE(ignored.status == 0 || ignored.status == 1) << ignored.err;
    const std::set<std::string> out = walkable_lines(ignored.out, '\0', "");
    // check-ignore names what is ignored, so the walkable files it does not name are the ones
    // --force-exclude should keep.
    for (const std::string& f : c.files)
      if (walkable(f) && out.count(f) == 0)
        kept[i].insert(f);
  }
  // Started in the group's folder with the case folders as relative arguments, so each line of the
  // output begins with "c25/" or the like and can be given back to its case.
  std::vector<std::string> osklet = {"/usr/bin/env", "-C", group.string(),
                                     OSKLET_FILES_PATH, "--list-files"};
  for (const std::string& e : excludes)
    osklet.push_back("--exclude=" + e);
  // The git runs are over by now and the walk has not begun: the one point where the ignore files
  // may be moved. A single run then walks all the cases of the group.
  for (Case& c : cases) {
    to_osklet_files(c, in_git);
    osklet.push_back(c.root.filename().string());
  }
  const subprocess::Result walked =
      subprocess::run(with_environment(home, osklet));
  ASSERT_EQ(walked.status, 0) << walked.err;
  subprocess::Result forced;
  if (in_git) {
    // The files are named on standard input, NUL-ended, instead of being found by a walk. The
    // --exclude patterns are not passed, since check-ignore was not given them either.
    forced = subprocess::run(
        with_environment(home, {"/usr/bin/env", "-C", group.string(), OSKLET_FILES_PATH,
                                "--list-files", "--force-exclude",
                                "--files0-from=-"}),
        all_files);
    ASSERT_EQ(forced.status, 0) << forced.err;
  }
  std::string excluded_text;
  for (const std::string& e : excludes)
    excluded_text += " --exclude='" + e + "'";
  for (std::size_t i = 0; i < count; ++i) {
    const Case& c = cases[i];
    const std::string prefix = c.root.filename().string() + "/";
    // Newlines can end the names here because no name made above contains one.
    const std::set<std::string> got = walkable_lines(walked.out, '\n', prefix);
    ++counts.cases;
    counts.files += static_cast<std::size_t>(
        std::count_if(c.files.begin(), c.files.end(), walkable));
    counts.compared += expected[i].size();
    EXPECT_EQ(got, expected[i])
        << "seed " << seed << ", IGNORE_CASE=" << first + i
        << (in_git ? " in a work tree" : " outside a work tree, .oskletignore")
        << excluded_text << "\n  git:" << shown(expected[i])
        << "\n  osklet-files:" << shown(got) << "\n"
        << describe(c);
    if (in_git) {
      const std::set<std::string> forced_got =
          walkable_lines(forced.out, '\n', prefix);
      EXPECT_EQ(forced_got, kept[i])
          << "seed " << seed << ", IGNORE_CASE=" << first + i
          << " --force-exclude against git check-ignore\n  git:"
          << shown(kept[i]) << "\n  osklet-files:" << shown(forced_got)
          << "\n"
          << describe(c);
    }
  }
}

// Trees that found faults, or that show a rule the random trees seldom
// make, each held against git: its set-up is a shell script run in a
// fresh folder, git lists each work tree in `tops`, and the walk is run
// on `paths` (none: the current folder).
struct Fixture {
  const char* name;
  const char* script;
  // Folders from the scratch root, each asked on its own: git's list for a repository does not go
  // into one nested in it, so "o" and "o/in" together give the whole answer.
  std::vector<std::string> tops;
  std::vector<std::string> paths;
  std::vector<std::string> excludes;
};

const Fixture kFixtures[] = {
    {"stars that begin the wildcards after a literal start cross folders",
     "mkdir -p r/x/ay/z r/x/a && cd r && git init -q &&"
     " printf 'x/a**/b.e\\n' > .gitignore &&"
     " touch x/ay/z/b.e x/a/b.e x/b.e x/ab.e",
     {"r"}, {"r"}, {}},
    {"no re-include below an excluded folder, but beside it",
     "mkdir -p r/gen r/x/gen r/d/s && cd r && git init -q &&"
     " printf 'gen/\\n!gen/a.e\\nd/**\\n!d/a.e\\n' > .gitignore &&"
     " touch gen/a.e a.e x/gen/b.e d/a.e d/b.e d/s/c.e",
     {"r"}, {"r"}, {}},
    {"an escaped trailing space, and a bare one dropped",
     "mkdir -p 'r/s ' r/s r/t && cd r && git init -q &&"
     " printf 's\\\\ \\nt  \\n' > .gitignore &&"
     " touch 's /a.e' s/a.e t/a.e",
     {"r"}, {"r"}, {}},
    {"CR LF and a byte-order mark",
     "mkdir r && cd r && git init -q &&"
     " printf '\\357\\273\\277a.e\\r\\nb.e \\r\\n#c.e\\r\\n' >"
     " .gitignore && touch a.e b.e c.e '#c.e'",
     {"r"}, {"r"}, {}},
    {"an escaped slash after \"**\" needs a folder",
     "mkdir -p r/x && cd r && git init -q &&"
     " printf '**\\\\/b.e\\n' > .gitignore && touch b.e x/b.e a.e",
     {"r"}, {"r"}, {}},
    {"a .git file names the repository, whose info/exclude holds",
     "mkdir store && git init -q --separate-git-dir=store/r.git w &&"
     " printf 'a.e\\n' > store/r.git/info/exclude && touch w/a.e w/b.e",
     {"w"}, {"w"}, {}},
    {"a linked work tree reads its common folder's info/exclude and config",
     "git init -q m && git -C m -c user.name=t -c user.email=t@t commit -q"
     " --allow-empty -m x && git -C m worktree add -q ../l 2>/dev/null &&"
     " printf 'b.e\\n' > m/.git/info/exclude &&"
     " printf '[core]\\n\\texcludesFile = ~/own\\n' >> m/.git/config &&"
     " printf 'c.e\\n' > \"$HOME/own\" && touch l/a.e l/b.e l/c.e",
     {"l"}, {"l"}, {}},
    {"a nested repository is walked by its own rules",
     "mkdir -p o/in/q && cd o && git init -q && git -C in init -q &&"
     " printf 'a.e\\n/in/q/\\n' > .gitignore &&"
     " printf 'b.e\\n' > in/.gitignore && printf 'c.e\\n' >"
     " .git/info/exclude && touch a.e b.e c.e in/a.e in/b.e in/c.e in/q/d.e",
     {"o", "o/in"}, {"o"}, {}},
    {"a submodule: its own .gitignore, and the info/exclude its .git names",
     "git init -q s && touch s/t.txt && printf 'b.e\\n' > s/.gitignore &&"
     " git -C s add -A && git -C s -c user.name=t -c user.email=t@t commit"
     " -q -m s && git init -q o && cd o && printf 'a.e\\n' > .gitignore &&"
     " git -c protocol.file.allow=always submodule -q add ../s m &&"
     " printf 'c.e\\n' > .git/modules/m/info/exclude &&"
     " touch a.e b.e c.e m/a.e m/b.e m/c.e m/d.e",
     {"o", "o/m"}, {"o"}, {}},
    {"the repository's excludes file wins over the user's, from the top",
     "mkdir -p r/rel r/sub && cd r && git init -q &&"
     " printf '[core]\\n\\texcludesFile = ~/user\\n' > \"$HOME/.gitconfig\""
     " && printf 'a.e\\n' > \"$HOME/user\" &&"
     " printf '[core]\\n\\texcludesfile = rel/own\\n' >> .git/config &&"
     " printf 'b.e\\n' > rel/own && touch a.e b.e c.e sub/b.e",
     {"r"}, {"r"}, {}},
    {"an ignore file that is a link is not read, as git does not",
     "mkdir -p r/s && cd r && git init -q && printf 'a.e\\n' > s/real &&"
     " ln -s real s/.gitignore && touch s/a.e s/b.e",
     {"r"}, {"r"}, {}},
    {"--exclude is anchored at the top, whatever the PATH",
     "mkdir -p r/src/src && cd r && git init -q &&"
     " touch src/a.e src/b.e src/src/a.e a.e",
     {"r"}, {"r/src"}, {"/src/a.e", "b.e"}},
    {"the rules of the folders above a PATH hold below it",
     "mkdir -p r/src/gen r/src/x && cd r && git init -q &&"
     " printf 'src/gen/\\n/src/x/*.e\\n' > .gitignore &&"
     " printf 'b.e\\n' > src/.gitignore &&"
     " touch src/a.e src/b.e src/gen/a.e src/x/a.e",
     {"r"}, {"r/src/x", "r/src"}, {}},
};

TEST(IgnoreOracle, FixturesAgreeWithGit) {
  if (std::string(GIT_PATH).empty())
    GTEST_SKIP() << "no git here:\ninstall git";
  for (const Fixture& f : kFixtures) {
    // A new folder for each fixture, with the home inside it, so that a config written to $HOME by
    // one script does not reach the next.
    outside_tree::Folder scratch;
    const fs::path home = scratch.root() / "home";
    fs::create_directories(home / "xdg");
    const fs::path bin = scratch.root() / "bin";
    fs::create_directories(bin);
    // The scripts call plain `git`. This link, first on their PATH, makes that the same binary
    // that is asked for the lists below.
    fs::create_symlink(GIT_PATH, bin / "git");
    // The steps are chained with && and run under -e, so a set-up that fails part of the way shows
    // as a status other than 0.
    const subprocess::Result made = subprocess::run(with_environment(
        home, {"/usr/bin/env", "-C", scratch.root().string(),
               "PATH=" + bin.string() + ":/usr/bin:/bin", "/bin/sh", "-ec",
               f.script}));
    ASSERT_EQ(made.status, 0) << f.name << "\n" << made.err;
    std::set<std::string> expected;
    for (const std::string& top : f.tops) {
      std::vector<std::string> git = {GIT_PATH, "-C",
                                      (scratch.root() / top).string(),
                                      "ls-files", "-z", "-o",
                                      "--exclude-standard"};
      for (const std::string& e : f.excludes)
        git.push_back("--exclude=" + e);
      const subprocess::Result listed =
          subprocess::run(with_environment(home, git));
      ASSERT_EQ(listed.status, 0) << f.name << "\n" << listed.err;
      // git lists a whole work tree, the walk just `paths`, so names outside them are dropped.
      // From top "r", "src/a.e" becomes "r/src/a.e" and lies under path "r/src"; the added "/"
      // keeps out a neighbour such as "r/src2". A name under two paths is entered once.
      for (const std::string& name : walkable_lines(listed.out, '\0', ""))
        for (const std::string& path : f.paths)
          if ((top + "/" + name).compare(0, path.size() + 1, path + "/") == 0)
            expected.insert(top + "/" + name);
    }
    std::vector<std::string> osklet = {"/usr/bin/env", "-C",
                                       scratch.root().string(),
                                       OSKLET_FILES_PATH, "--list-files"};
    for (const std::string& e : f.excludes)
      osklet.push_back("--exclude=" + e);
    osklet.insert(osklet.end(), f.paths.begin(), f.paths.end());
    const subprocess::Result walked =
        subprocess::run(with_environment(home, osklet));
    ASSERT_EQ(walked.status, 0) << f.name << "\n" << walked.err;
    EXPECT_EQ(walkable_lines(walked.out, '\n', ""), expected) << f.name;
    // Two empty lists would agree as well, so a fixture must leave git something to list.
    EXPECT_FALSE(expected.empty()) << f.name;
  }
}

TEST(IgnoreOracle, TheWalkTakesWhatGitLeavesUntracked) {
  if (std::string(GIT_PATH).empty())
    GTEST_SKIP() << "no git here:\ninstall git";
  const std::uint64_t seed =
      environment_number("IGNORE_SEED", std::random_device()());
  const std::uint64_t total = environment_number("IGNORE_CASES", 2000);
  // The largest value stands for no choice. A chosen case has to be below IGNORE_CASES, or no
  // group holds it and none is run.
  const std::uint64_t only = environment_number("IGNORE_CASE", ~0ULL);
  std::cout << "IGNORE_SEED=" << seed << "\n";
  outside_tree::Folder scratch;
  constexpr std::size_t kGroup = 25;
  Counts counts;
  for (std::size_t first = 0; first < total; first += kGroup) {
    // The last group may be short: 30 cases make one of 25 and one of 5. With full groups, cases
    // 75 to 99 are the first outside a work tree, then 175 to 199.
    const std::size_t count = std::min<std::size_t>(kGroup, total - first);
    // A quarter of the groups outside any work tree.
    const bool in_git = (first / kGroup) % 4 != 3;
    // The group that holds the chosen case is run as a whole, as its cases share a home, patterns
    // and one walk: IGNORE_CASE=57 runs 50 to 74.
    if (only != ~0ULL && (only < first || only >= first + count))
      continue;
    std::string name = "g";
    name += std::to_string(first);
    const fs::path group = scratch.root() / name;
    fs::create_directories(group);
    // A failed ASSERT in there ends just that call; the check for failures below is what stops the
    // loop.
    run_group(seed, first, count, group, in_git, counts);
    // The trees go even after a failure, which is why the messages carry the seed, the case and
    // the full description.
    fs::remove_all(group);
    if (::testing::Test::HasFailure())
      break;
  }
  std::cout << counts.cases << " cases, " << counts.files << " files, "
            << counts.compared << " taken by git\n";
  // Both what git takes and what it leaves are held against the walk.
  EXPECT_GT(counts.compared, 0u);
  EXPECT_LT(counts.compared, counts.files);
}

}  // namespace
