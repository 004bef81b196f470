// A fresh folder for a test's files, removed at the end.
#pragma once

#include <string>
#include <string_view>

namespace temp_tree {

class Tree {
 public:
  Tree();  // under TEST_TMPDIR, or /tmp
  ~Tree();
  Tree(const Tree&) = delete;
  Tree& operator=(const Tree&) = delete;

  const std::string& root() const { return root_; }
  // The path of `name`, which is relative to the root.
  std::string at(std::string_view name) const;

  // Each makes `name` under the root; its folder must be there.
  void file(std::string_view name, std::string_view content = {}) const;
  void folder(std::string_view name) const;
  void link(std::string_view target, std::string_view name) const;
  void fifo(std::string_view name) const;

 private:
  std::string root_;
};

}  // namespace temp_tree
