// Puts a fixed text in the place of a file's. One header; the platform
// half is file_replace-posix.cc or file_replace-win32.cc.
//
// The new text goes to a file of its own beside the one it replaces (in
// the folder of a link's target), under a name that the walk skips (it
// begins with '.') and that no check takes for a class (it does not end in
// ".e"), with the permission bits of the old; it then takes the old one's
// name in one rename, so that whatever happens the name holds the old text
// or the new one, whole. A file with more than one name (hard links) is
// rewritten where it is instead, so that every name keeps it: then an end
// in the middle of the writing leaves it half written.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "osklet-files/directory.h"
#include "osklet-files/file_source.h"

namespace osklet_files {

// Where the file is: an entry of a directory being walked, or a PATH.
struct FileTarget {
  const Directory* directory = nullptr;  // null for a PATH
  std::string_view name;                 // the entry's name in `directory`
  std::string_view path;                 // the whole path, as shown
};

// Why a file kept its old text, as "osklet-files: NAME: not fixed: REASON".
struct ReplaceFailure {
  int error = 0;           // the platform's code, or 0 with `text`
  std::string_view text;   // the reason itself
  bool failed() const { return error != 0 || !text.empty(); }
};

// The name of the file that readies a new text, for process `process`:
// one the walk skips and no check takes for a class, new at each call.
std::string temporary_name(std::uint64_t process);

inline constexpr std::string_view kChangedMeanwhile =
    "the file changed while it was being fixed";

// The text of the file at `target`, which was read as `facts` tell,
// replaced with a new one, in two steps: readied, then put in place. A
// file whose permissions keep it from being written, or that another file
// has taken the place of since, keeps its text.
class Replacement {
 public:
  Replacement();
  // A new text readied and not put in place goes.
  ~Replacement();
  Replacement(const Replacement&) = delete;
  Replacement& operator=(const Replacement&) = delete;

  ReplaceFailure prepare(const FileTarget& target, const FileFacts& facts,
                         std::string_view text);
  // The inode the name will have: a new one, where the text goes in by a
  // rename.
  std::uint64_t inode() const { return inode_; }
  ReplaceFailure commit();

 private:
  struct Place;
  std::unique_ptr<Place> place_;
  FileFacts facts_;
  std::string_view text_;
  std::string temporary_;  // empty where the file is rewritten in place
  std::uint64_t inode_ = 0;
};

}  // namespace osklet_files
