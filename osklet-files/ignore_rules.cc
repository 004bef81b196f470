/*
 * Decides whether an entry of one folder is excluded, by asking the pattern sources in a fixed
 * order and stopping at the first that has a match. Rules are values: below() and with_files()
 * return new ones that share pattern lists and folder names through shared pointers, so a parent's
 * rules stay usable for its other folders. Each source is tried with the depth of the folder its
 * patterns are anchored at, from which decide() works out the part of the path a pattern sees.
 */
#include "osklet-files/ignore_rules.h"

#include <utility>
#include <vector>

namespace osklet_files {

// The path of an entry below the folder at some depth: the folder's part
// made once for each depth a pattern asks for, the name added each time.
class IgnoreRules::Path {
 public:
  explicit Path(const Part* folder) : folder_(folder) {}

  // The view points into whole_, so it holds only until the next call. For the folder x/y, depth 1
  // and the name b.e, the kept prefix is "y/" and the result "y/b.e".
  std::string_view below(std::size_t depth, std::string_view name) {
    const std::string* start = nullptr;
    for (const Made& m : made_)
      if (m.depth == depth)
        start = &m.text;
    if (start == nullptr) {
      Made& m = made_.emplace_back();
      m.depth = depth;
      std::vector<const Part*> parts;
      for (const Part* p = folder_; p != nullptr && p->depth > depth;
           p = p->above.get())
        parts.push_back(p);
      // The links lead from the folder upwards, so the names were gathered deepest first and are
      // joined in reverse.
      for (auto p = parts.rbegin(); p != parts.rend(); ++p)
        m.text.append((*p)->name).push_back('/');
      start = &m.text;
    }
    whole_.assign(*start).append(name);
    return whole_;
  }

 private:
  struct Made {
    std::size_t depth;
    std::string text;
  };
  const Part* const folder_;
  std::vector<Made> made_;
  std::string whole_;
};

// Keeps a reference to the rules and a bare pointer to their folder's names, so the rules must
// outlive it.
IgnoreRules::Entries::Entries(const IgnoreRules& rules)
    : rules_(rules), path_(std::make_unique<Path>(rules.folder_.get())) {}

// Defined here, where Path is complete: unique_ptr needs that to delete it.
IgnoreRules::Entries::~Entries() = default;

bool IgnoreRules::Entries::excluded(std::string_view name, bool is_folder) {
  const IgnoreRules& r = rules_;
  bool excluded = false;
  if (r.decide(r.common_->excludes, 0, *path_, name, is_folder, excluded))
    return excluded;
  for (const Level* l = r.level_.get(); l != nullptr; l = l->above.get())
    if (r.decide(l->patterns, l->depth, *path_, name, is_folder, excluded))
      return excluded;
  if (r.repository_ != nullptr &&
      (r.decide(r.repository_->info_exclude, r.repository_depth_, *path_,
                name, is_folder, excluded) ||
       r.decide(r.repository_->excludes_file, r.repository_depth_, *path_,
                name, is_folder, excluded)))
    return excluded;
  return false;
}

IgnoreRules::IgnoreRules(IgnorePatterns excludes,
                         std::shared_ptr<const IgnoreRepository> repository,
                         bool fold_case)
    : common_(std::make_shared<const Common>(
          Common{std::move(excludes), fold_case})),
      repository_(std::move(repository)) {}

// The last of `patterns`, whose file is in the folder at `depth`, that
// matches decides: excluded, or re-included. False when none matches. A
// pattern of a path is tried only on a path of as many names as it has.
bool IgnoreRules::decide(const IgnorePatterns& patterns, std::size_t depth,
                         Path& path, std::string_view name, bool is_folder,
                         bool& excluded) const {
  // How many names the entry's path has, seen from the patterns' folder: in x/y (depth_ 2) a file
  // of x (depth 1) sees y/b.e, 2 + 1 - 1 = 2 names. A depth above depth_ would wrap the unsigned
  // result.
  const std::size_t names = depth_ + 1 - depth;
  for (auto p = patterns.rbegin(); p != patterns.rend(); ++p) {
    bool match;
    if (p->name_only())
      match = p->matches(name, name, is_folder, common_->fold_case);
    else if (p->names() != names && p->names() != IgnorePattern::kAnyNames)
      match = false;
    else
      match = p->matches(path.below(depth, name), name, is_folder,
                         common_->fold_case);
    if (match) {
      excluded = !p->negated();
      return true;
    }
  }
  return false;
}

bool IgnoreRules::excluded(std::string_view name, bool is_folder) const {
  return Entries(*this).excluded(name, is_folder);
}

IgnoreRules IgnoreRules::below(
    std::string_view name,
    std::shared_ptr<const IgnoreRepository> repository) const {
  IgnoreRules r;
  r.common_ = common_;
  r.depth_ = depth_ + 1;
  r.folder_ = std::make_shared<const Part>(
      Part{folder_, std::string(name), r.depth_});
  // With a repository of its own the folder gets no level_, which cuts off the ignore files of the
  // folders above, and the repository's patterns are anchored at this depth.
  if (repository != nullptr) {
    r.repository_ = std::move(repository);
    r.repository_depth_ = r.depth_;
  } else {
    r.repository_ = repository_;
    r.repository_depth_ = repository_depth_;
    r.level_ = level_;
  }
  return r;
}

IgnoreRules IgnoreRules::with_files(IgnorePatterns patterns) const {
  IgnoreRules r = *this;
  if (!patterns.empty())
    r.level_ = std::make_shared<const Level>(
        Level{level_, depth_, std::move(patterns)});
  return r;
}

}  // namespace osklet_files
