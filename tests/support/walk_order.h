// The order in which osklet-files should walk a tree, worked out on its
// own from the rules, for the tests to compare the walk's output with.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace walk_order {

// Appends the files a walk of `directory` should pick, in its order, each
// as its path and the name the walk shows for it under `shown` (bare names
// where `shown` is empty): entries in byte order, a folder at the place of
// its name, names beginning with "." left out, regular ".e" files only, no
// link followed.
void files_of(const std::filesystem::path& directory,
              const std::string& shown,
              std::vector<std::pair<std::string, std::string>>& files);

}  // namespace walk_order
