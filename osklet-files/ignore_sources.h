// Where a run's ignore rules come from: the work tree a PATH is in (a
// .git folder or file in its folder or above), that repository's
// info/exclude and the global excludes file, every folder's .gitignore
// (in a work tree only) and .oskletignore (everywhere), and --exclude.
//
// The global excludes file is core.excludesFile, from the repository's
// own config or the user's ($XDG_CONFIG_HOME/git/config, then
// ~/.gitconfig; the later wins), "~/" expanded and a relative name taken
// from the top of the work tree; else $XDG_CONFIG_HOME/git/ignore
// (~/.config/git/ignore where XDG_CONFIG_HOME is not set). The system's
// config is not read.
//
// Where the rules start: at the top of the work tree; outside one, at the
// current folder when the PATH is in it, else at the PATH. The PATH and
// the folders above it are never excluded by the walk itself, but their
// ignore files hold for what is below them.
#pragma once

#include <map>
#include <optional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "osklet-files/directory.h"
#include "osklet-files/ignore_places.h"
#include "osklet-files/ignore_rules.h"
#include "osklet-files/threads.h"

namespace osklet_files {

// The whole text of a file opened by path, following a link: 0, or the
// platform's error code (a folder is no file).
int read_text_file(const std::string& path, std::string& text);

class IgnoreSources {
 public:
  // `excludes`: the --exclude patterns; `read_files`: false for
  // --no-ignore, which leaves only them.
  IgnoreSources(const std::vector<std::string_view>& excludes,
                bool read_files, bool fold_case = kIgnoreFoldsCase);

  // A PATH that is a folder: the rules of its entries before its own
  // files (listed_rules adds them), and whether the PATH or a folder above
  // it, below where the rules start, is excluded.
  IgnoreRules path_folder(const std::string& path, bool& excluded);
  // Whether a PATH that is a file, or a folder above it, is excluded.
  bool path_file_excluded(const std::string& path);

  // A folder met in the walk, named `shown`, just listed (`entries`, every
  // name it holds), open as `folder`: the rules of its entries, from
  // `before`, the rules the folder starts with. For a folder that is no
  // PATH, `before` is its parent's rules below it, and the folder is the
  // top of a repository of its own when it holds a .git.
  IgnoreRules listed_rules(const IgnoreRules& before,
                           const std::vector<Entry>& entries,
                           const Directory& folder, const std::string& shown);
  IgnoreRules below(const IgnoreRules& parent, std::string_view name,
                    const std::vector<Entry>& entries,
                    const std::string& shown);

 private:
  struct Folder {
    IgnoreRules rules;  // of its entries, its own files read
    bool excluded;      // it or a folder above it, below the start
  };
  struct Start {
    std::string folder;
    PlaceKind git = PlaceKind::none;  // its .git: none outside a work tree
  };
  const Folder& folder(const std::string& absolute);
  Start start_of(const std::string& absolute) const;
  std::shared_ptr<const IgnoreRepository> repository(
      const std::string& top, PlaceKind git);
  IgnorePatterns files_of(const std::string& absolute, bool in_repository);
  std::string excludes_file_of(const std::string& git_common,
                               const std::string& top);
  std::string expanded(const std::string& name, const std::string& top);

  IgnorePatterns excludes_;
  const bool read_files_;
  const bool fold_case_;
  std::string current_;  // the current folder, absolute
  bool user_config_read_ = false;
  std::optional<std::string> user_excludes_file_;
  Mutex lock_;
  std::map<std::string, Folder> folders_;
};

}  // namespace osklet_files
