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

  class Path;
  // The entries of one listing, one after another: the folder's path,
  // where a pattern needs it, is made once for them all.
  class Entries {
   public:
    explicit Entries(const IgnoreRules& rules);
    ~Entries();
    Entries(const Entries&) = delete;
    Entries& operator=(const Entries&) = delete;
    bool excluded(std::string_view name, bool is_folder);

   private:
    const IgnoreRules& rules_;
    std::unique_ptr<Path> path_;
  };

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
    std::size_t depth;  // of its folder, below where the rules start
    IgnorePatterns patterns;
  };
  // The names of a folder below where the rules start, each folder one
  // name and a link to the one above: a deep tree's folders share theirs.
  struct Part {
    std::shared_ptr<const Part> above;
    std::string name;
    std::size_t depth;  // 1 for an entry of the start
  };
  IgnoreRules() = default;
  bool decide(const IgnorePatterns& patterns, std::size_t depth, Path& path,
              std::string_view name, bool is_folder, bool& excluded) const;

  std::shared_ptr<const Common> common_;
  std::shared_ptr<const IgnoreRepository> repository_;
  std::size_t repository_depth_ = 0;
  std::shared_ptr<const Level> level_;
  std::shared_ptr<const Part> folder_;  // null: the start itself
  std::size_t depth_ = 0;
};

}  // namespace osklet_files
