// The lines of an ignore file, read as git reads a .gitignore, and whether
// one of them matches an entry.
//
// A file: a UTF-8 byte-order mark at its start is dropped; lines end at LF,
// a CR before it dropped; a line beginning with '#' is a comment; trailing
// spaces are dropped unless escaped with '\'; a blank line is nothing.
// A pattern: a leading '!' re-includes; a trailing '/' matches folders
// only; a pattern with no other '/' matches an entry's name at any depth,
// one with a '/' at its start or in its middle matches the path below the
// folder of its file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "osklet-files/ignore_glob.h"

namespace osklet_files {

// ASCII case-insensitive matching, as git's default on Windows has it.
#if defined(_WIN32)
inline constexpr bool kIgnoreFoldsCase = true;
#else
inline constexpr bool kIgnoreFoldsCase = false;
#endif

class IgnorePattern {
 public:
  // One pattern as given, nothing dropped from its end: a line of a file
  // once read_ignore_lines has cut it, or an --exclude.
  explicit IgnorePattern(std::string_view pattern);

  bool negated() const { return negated_; }
  bool folders_only() const { return folders_only_; }
  // No '/' but a trailing one: it matches a name at any depth.
  bool name_only() const { return name_only_; }

  // How many names a path it matches has: one for a name-only pattern,
  // kAnyNames where a "**" matches across names.
  static constexpr std::size_t kAnyNames = static_cast<std::size_t>(-1);
  std::size_t names() const { return names_; }

  // `path`: the entry's path below the folder of the pattern's file, its
  // names joined by '/'; `name`: its last name.
  bool matches(std::string_view path, std::string_view name,
               bool is_folder, bool fold_case = kIgnoreFoldsCase) const;

 private:
  bool negated_ = false;
  bool folders_only_ = false;
  bool name_only_ = false;
  std::size_t names_ = 1;
  // The leading bytes without a wildcard or escape, compared as they are;
  // then the glob of the rest.
  std::string literal_;
  bool literal_only_ = false;
  // A name-only "*" followed by bytes without a wildcard: compared with
  // the name's end.
  bool ends_with_ = false;
  Glob rest_;
};

// The patterns of an ignore file's whole text, in its order.
void read_ignore_lines(std::string_view text,
                       std::vector<IgnorePattern>& into);

}  // namespace osklet_files
