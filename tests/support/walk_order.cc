/*
 * Sorts one directory's names, then appends matching files and descends into folders in that
 * order, so the recursion itself yields the final order.
 */
#include "tests/support/walk_order.h"

#include <algorithm>

namespace walk_order {

namespace fs = std::filesystem;

void files_of(const fs::path& directory, const std::string& shown,
              std::vector<std::pair<std::string, std::string>>& files) {
  std::vector<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(directory))
    names.push_back(e.path().filename().string());
  // Sorting by level, not by whole path, puts a/x.e before a.e, since the name a sorts before a.e.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    if (name[0] == '.')
      continue;
    const fs::path path = directory / name;
    // A link reports its own type here, so it fails both tests below.
    const fs::file_status status = fs::symlink_status(path);
    const std::string child = shown.empty() ? name : shown + "/" + name;
    if (fs::is_directory(status))
      files_of(path, child, files);
    else if (fs::is_regular_file(status) && name.size() > 2 &&
             name.compare(name.size() - 2, 2, ".e") == 0)
      files.emplace_back(path.string(), child);
  }
}

}  // namespace walk_order
