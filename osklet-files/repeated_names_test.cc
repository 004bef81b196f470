#include "osklet-files/repeated_names.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "osklet-files/node.h"

namespace {

using osklet_files::RepeatedNames;

struct Asked {
  std::size_t path;  // the PATH's place among `paths`
  std::string name;  // a name it leads to
  std::uint64_t repeat;
};

TEST(RepeatedNames, CountsTheEarlierPathsThatLeadToAName) {
  struct Case {
    std::vector<std::string> paths;
    std::vector<Asked> asked;
  };
  const Case cases[] = {
      {{"t", "t"}, {{0, "t/a.e", 0}, {1, "t/a.e", 1}, {1, "t", 1}}},
      {{"t/sub", "t"},
       {{0, "t/sub/a.e", 0}, {1, "t/sub/a.e", 1}, {1, "t/b.e", 0}}},
      // A folder below, named first, that leads elsewhere.
      {{"t/x", "t", "t/y"},
       {{1, "t/y/a.e", 0}, {2, "t/y/a.e", 1}, {1, "t/x/a.e", 1}}},
      {{"t/", "t"}, {{1, "t/a.e", 1}, {0, "t/a.e", 0}}},
      {{"t", "t/a.e", "t/"}, {{1, "t/a.e", 1}, {2, "t/a.e", 2}}},
      {{"-", "a.e", "-"}, {{0, "-", 0}, {2, "-", 1}}},
      {{".", "./a.e"}, {{1, "./a.e", 1}}},
      // Names that begin alike but are not the same folder.
      {{"a", "ab", "a.e"}, {{1, "ab/c.e", 0}, {2, "a.e", 0}}},
      {{"/abs/t", "/abs"}, {{1, "/abs/t/a.e", 1}, {1, "/abs/u.e", 0}}},
  };
  for (const Case& c : cases) {
    RepeatedNames names;
    // Ids grow with the PATHs, with gaps, as the walk's do.
    std::vector<std::uint64_t> ids;
    for (const std::string& path : c.paths) {
      ids.push_back(3 + 7 * ids.size());
      names.add_path(ids.back(), path);
    }
    for (const Asked& a : c.asked)
      EXPECT_EQ(names.repeat(ids[a.path], a.name), a.repeat)
          << a.name << " of PATH " << c.paths[a.path];
  }
}

// Random PATHs over a small tree, each leading to the files below it: the
// times a name is reported are counted 0, 1, 2, ... in the order of the
// PATHs, so that no two reports of a name have the same fingerprints,
// and one reported once keeps its own.
TEST(RepeatedNames, EachReportOfANameHasARepeatOfItsOwn) {
  const std::vector<std::string> files = {"a.e", "d/b.e", "d/e/c.e",
                                          "d/e/f.e", "g/h.e"};
  const std::vector<std::string> leads = {"a.e",   "d",     "d/",   "d/e",
                                          "d/e/",  "d/b.e", "g",    "g/h.e",
                                          "d/e/c.e", "x"};
  std::mt19937 random(7);
  for (int trial = 0; trial < 500; ++trial) {
    RepeatedNames names;
    std::map<std::string, std::uint64_t> reports;
    const int count = 1 + static_cast<int>(random() % 6);
    for (int i = 0; i < count; ++i) {
      const std::string path = leads[random() % leads.size()];
      const std::uint64_t id = 10 + 2 * static_cast<std::uint64_t>(i);
      names.add_path(id, path);
      std::string folder = path;
      if (folder.back() == '/')
        folder.pop_back();
      for (const std::string& file : files) {
        if (file != folder && !file.starts_with(folder + "/"))
          continue;
        const std::string shown =
            file == folder
                ? path
                : osklet_files::join(path, file.substr(folder.size() + 1));
        EXPECT_EQ(names.repeat(id, shown), reports[shown]++)
            << shown << " of PATH " << path << " in trial " << trial;
      }
    }
  }
}

}  // namespace
