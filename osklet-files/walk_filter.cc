/*
 * Decides which PATHs and folder entries the walk takes, handing ignore rules down the tree
 * through the nodes. A folder given as a PATH gets its starting rules in take_path(); filter()
 * later moves them out, while a deeper folder derives its own from its parent's node. So a parent
 * must be filtered before its subfolders, and its rules must last until they are listed.
 */
#include "osklet-files/walk_filter.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "osklet-files/ignore_places.h"

namespace osklet_files {

namespace {

// The name must be longer than the ending: "a.e" (3 > 2) matches, a bare ".e" does not.
bool ends_with(const std::string& name, std::string_view end) {
  return name.size() > end.size() &&
         name.compare(name.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

bool WalkFilter::take_path(Node& node, const std::string& shown,
                           bool is_folder) const {
  if (sources_ == nullptr)
    return true;
  if (!is_folder)
    return !force_exclude_ || !sources_->path_file_excluded(shown);
  bool excluded = false;
  // The rules are stored even for an excluded folder, since without force_exclude_ it is walked
  // all the same.
  node.rules =
      std::make_unique<IgnoreRules>(sources_->path_folder(shown, excluded));
  return !force_exclude_ || !excluded;
}

void WalkFilter::filter(Node& node, const Directory& folder,
                        const std::string& shown,
                        std::vector<Entry>& entries) const {
  std::unique_ptr<IgnoreRules> rules;
  if (sources_ != nullptr) {
    if (node.parent == nullptr) {
      rules = std::move(node.rules);
    } else if (node.parent->rules != nullptr) {
      rules = std::make_unique<IgnoreRules>(sources_->below(
          *node.parent->rules, node.name, entries, shown));
    }
    // Runs before anything is erased, so the rules are made from the full listing, names beginning
    // with "." included.
    if (rules != nullptr)
      *rules = sources_->listed_rules(*rules, entries, folder, shown);
  }
  bool subfolders = false;
  std::optional<IgnoreRules::Entries> listing;
  if (rules != nullptr)
    listing.emplace(*rules);
  std::erase_if(entries, [&](const Entry& e) {
    if (e.name.empty() || e.name[0] == '.')
      return true;
    const bool is_folder = e.kind == EntryKind::directory;
    const bool wanted =
        is_folder || (e.kind == EntryKind::regular && ends_with(e.name, ".e"));
    if (listing && listing->excluded(e.name, is_folder))
      return true;
    // Hidden and excluded entries have already returned, so they are never reported here;
    // place_kind() is called only when passed entries are to be told.
    if (!wanted && tell_passed_) {
      std::string_view why;
      if (e.kind == EntryKind::regular && ends_with(e.name, ".E"))
        why = ": ends in .E, and only names ending in .e are checked";
      else if (e.kind == EntryKind::other &&
               place_kind(join(shown, e.name), true) == PlaceKind::folder)
        why = ": a link to a folder, which the walk does not follow";
      if (!why.empty()) {
        if (node.passed_by == nullptr)
          node.passed_by = std::make_unique<std::vector<std::string>>();
        node.passed_by->push_back(join(shown, e.name).append(why));
      }
    }
    subfolders = subfolders || is_folder;
    return !wanted;
  });
  // Only a subfolder's listing asks for them again.
  node.rules = subfolders ? std::move(rules) : nullptr;
}

}  // namespace osklet_files
