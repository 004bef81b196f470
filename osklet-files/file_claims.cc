/*
 * Lets the first claim of a file through and holds later ones until done() is called with the same
 * key.
 */
#include "osklet-files/file_claims.h"

namespace osklet_files {

FileClaims::Key FileClaims::known(Key key) const {
  const auto at = stands_for_.find(key);
  return at == stands_for_.end() ? key : at->second;
}

FileClaims::Key FileClaims::claim(const FileFacts& file, bool& first) {
  Locked held(lock_);
  const Key key = known({file.device, file.inode});
  first = claimed_.insert(key).second;
  if (first) {
    busy_.insert(key);
    return key;
  }
  while (busy_.count(key) != 0)
    changed_.wait(lock_);
  return key;
}

void FileClaims::renamed(Key key, std::uint64_t inode) {
  Locked held(lock_);
  // The key must be the one claim() returned, since known() follows a single step.
  stands_for_[{key.first, inode}] = key;
}

void FileClaims::done(Key key) {
  Locked held(lock_);
  busy_.erase(key);
  // Waiters for different keys share changed_, so waking just one could miss the right one.
  changed_.notify_all();
}

}  // namespace osklet_files
