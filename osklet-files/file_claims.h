// The files a --fix run has taken on, known by their device and inode: a
// file reached by two names (a PATH named twice, a link and its target,
// hard links) is fixed once, by the worker that reaches it first, and the
// others wait until it is written.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <utility>

#include "osklet-files/file_source.h"
#include "osklet-files/threads.h"

namespace osklet_files {

// A file fixed by a rename gets a new inode: the new one stands for the
// old, so that a name reached after it is known as the same file.
class FileClaims {
 public:
  using Key = std::pair<std::uint64_t, std::uint64_t>;  // device, inode

  // `first` tells whether the caller is the first to reach the file: it
  // fixes it, then calls done(). Else another did, and this returns once it
  // is done. The file's key, the same by any of its names.
  Key claim(const FileFacts& file, bool& first);
  // The file of `key` will have `inode` once its new text is in place.
  void renamed(Key key, std::uint64_t inode);
  void done(Key key);

 private:
  Key known(Key key) const;

  Mutex lock_;
  Condition changed_;
  std::set<Key> claimed_;
  std::set<Key> busy_;
  std::map<Key, Key> stands_for_;
};

}  // namespace osklet_files
