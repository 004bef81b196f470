/*
 * Makes a uniquely named folder, refuses it when an ancestor holds a .git entry, and deletes it
 * with its contents on destruction.
 */
#include "tests/support/outside_tree.h"

#include <stdlib.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace outside_tree {

namespace fs = std::filesystem;

Folder::Folder() {
  const char* tmp = std::getenv("TMPDIR");
  std::string name =
      std::string(tmp && *tmp ? tmp : "/tmp") + "/outside-tree.XXXXXX";
  if (mkdtemp(name.data()) == nullptr)
    throw std::runtime_error("mkdtemp " + name);
  // Links are resolved first so that the climb below visits the real ancestors.
  root_ = fs::canonical(name);
  for (fs::path p = root_; p != p.parent_path(); p = p.parent_path())
    if (fs::exists(p.parent_path() / ".git"))
      throw std::runtime_error(root_.string() + " is inside a work tree");
}

Folder::~Folder() {
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

}  // namespace outside_tree
