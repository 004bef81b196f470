#include "osklet-files/ignore_rules.h"

#include <utility>

namespace osklet_files {

namespace {

// The last of `patterns` that matches decides: excluded, or re-included.
// False when none matches.
bool decide(const IgnorePatterns& patterns, std::string_view path,
            std::string_view name, bool is_folder, bool fold_case,
            bool& excluded) {
  for (auto p = patterns.rbegin(); p != patterns.rend(); ++p) {
    if (p->matches(path, name, is_folder, fold_case)) {
      excluded = !p->negated();
      return true;
    }
  }
  return false;
}

}  // namespace

IgnoreRules::IgnoreRules(IgnorePatterns excludes,
                         std::shared_ptr<const IgnoreRepository> repository,
                         bool fold_case)
    : common_(std::make_shared<const Common>(
          Common{std::move(excludes), fold_case})),
      repository_(std::move(repository)) {}

bool IgnoreRules::excluded(std::string_view name, bool is_folder) const {
  thread_local std::string path;
  path.assign(folder_);
  path.append(name);
  const std::string_view whole = path;
  const bool fold = common_->fold_case;
  bool excluded = false;
  if (decide(common_->excludes, whole, name, is_folder, fold, excluded))
    return excluded;
  for (const Level* l = level_.get(); l != nullptr; l = l->above.get())
    if (decide(l->patterns, whole.substr(l->start), name, is_folder, fold,
               excluded))
      return excluded;
  if (repository_ != nullptr) {
    const std::string_view below = whole.substr(repository_start_);
    if (decide(repository_->info_exclude, below, name, is_folder, fold,
               excluded) ||
        decide(repository_->excludes_file, below, name, is_folder, fold,
               excluded))
      return excluded;
  }
  return false;
}

IgnoreRules IgnoreRules::below(
    std::string_view name,
    std::shared_ptr<const IgnoreRepository> repository) const {
  IgnoreRules r;
  r.common_ = common_;
  r.folder_.reserve(folder_.size() + name.size() + 1);
  r.folder_.append(folder_).append(name).push_back('/');
  if (repository != nullptr) {
    r.repository_ = std::move(repository);
    r.repository_start_ = r.folder_.size();
  } else {
    r.repository_ = repository_;
    r.repository_start_ = repository_start_;
    r.level_ = level_;
  }
  return r;
}

IgnoreRules IgnoreRules::with_files(IgnorePatterns patterns) const {
  IgnoreRules r = *this;
  if (!patterns.empty())
    r.level_ = std::make_shared<const Level>(
        Level{level_, folder_.size(), std::move(patterns)});
  return r;
}

}  // namespace osklet_files
