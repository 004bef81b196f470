// Which entries of a listed folder the walk takes, and which PATHs: folders
// and regular files whose names end in ".e", none whose name begins with
// ".", and, with the ignore rules, none that they exclude. A folder's rules
// are made as it is listed, from its parent's, and kept in its node for
// its subfolders.
#pragma once

#include <string>
#include <vector>

#include "osklet-files/directory.h"
#include "osklet-files/ignore_sources.h"
#include "osklet-files/node.h"

namespace osklet_files {

class WalkFilter {
 public:
  // `sources`: null when no rule applies (--no-ignore and no --exclude).
  // `force_exclude`: the rules apply to PATHs too. `tell_passed`: what a
  // --list-files run tells of the entries it passes by.
  WalkFilter(IgnoreSources* sources, bool force_exclude, bool tell_passed)
      : sources_(sources),
        force_exclude_(force_exclude),
        tell_passed_(tell_passed) {}

  // A PATH, shown as `shown`, opened: false when the rules exclude it.
  // For a folder, its node takes the rules it starts with.
  bool take_path(Node& node, const std::string& shown, bool is_folder) const;

  // The folder of `node`, shown as `shown`, open as `folder`, has just
  // been listed: keeps in `entries` those the walk takes.
  void filter(Node& node, const Directory& folder, const std::string& shown,
              std::vector<Entry>& entries) const;

  bool lists_files() const { return tell_passed_; }

 private:
  IgnoreSources* const sources_;
  const bool force_exclude_;
  const bool tell_passed_;
};

}  // namespace osklet_files
