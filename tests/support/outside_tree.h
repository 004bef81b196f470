// A fresh folder under the system's temporary folder, outside any git work
// tree (the build tree may be inside one), removed at the end.
#pragma once

#include <filesystem>

namespace outside_tree {

class Folder {
 public:
  Folder();  // throws when it would be inside a work tree
  ~Folder();
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  const std::filesystem::path& root() const { return root_; }

 private:
  std::filesystem::path root_;
};

}  // namespace outside_tree
