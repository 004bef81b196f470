// The ignore rules that hold for one folder's entries, from every source
// above them, and whether an entry is excluded.
//
// The sources, the first with a matching pattern deciding (within one, the
// last matching pattern): the --exclude patterns, anchored at the top of
// the work tree (outside one, where the rules start); then each folder's
// ignore files, the deepest first, its .oskletignore before its
// .gitignore; then the repository's info/exclude; then the global
// excludes file. A repository inside another (a folder holding its own
// .git) starts afresh with its own files, the --exclude patterns still
// above them. An excluded folder is never walked, so nothing below it can
// be re-included.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "osklet-files/ignore_pattern.h"

namespace osklet_files {

using IgnorePatterns = std::vector<IgnorePattern>;

// A git repository's own sources, above the folders' files.
struct IgnoreRepository {
  IgnorePatterns info_exclude;
  IgnorePatterns excludes_file;
};

class IgnoreRules {
 public:
  // The rules of the folder where they start (the top of a work tree, the
  // current folder, or a PATH): `excludes` above everything, and
  // `repository` when the folder is a work tree's top.
  IgnoreRules(IgnorePatterns excludes,
              std::shared_ptr<const IgnoreRepository> repository,
              bool fold_case = kIgnoreFoldsCase);

  // Whether the entry `name` of this folder is excluded.
  bool excluded(std::string_view name, bool is_folder) const;

  // The rules of the entry `name`, a folder, before its own ignore files
  // are read; it is the top of a work tree of its own when `repository` is
  // given.
  IgnoreRules below(std::string_view name,
                    std::shared_ptr<const IgnoreRepository> repository =
                        nullptr) const;
  // These rules with this folder's own ignore files, which gave `patterns`
  // (.gitignore's, then .oskletignore's).
  IgnoreRules with_files(IgnorePatterns patterns) const;

  bool in_repository() const { return repository_ != nullptr; }

 private:
  struct Common {
    IgnorePatterns excludes;
    bool fold_case;
  };
  // A folder's own files, and those above it up to its repository's top.
  struct Level {
    std::shared_ptr<const Level> above;
    std::size_t start;  // where the paths below its folder begin
    IgnorePatterns patterns;
  };
  IgnoreRules() = default;

  std::shared_ptr<const Common> common_;
  std::shared_ptr<const IgnoreRepository> repository_;
  std::size_t repository_start_ = 0;
  std::shared_ptr<const Level> level_;
  // This folder's path below where the rules start, ending in '/' (empty
  // there).
  std::string folder_;
};

}  // namespace osklet_files
