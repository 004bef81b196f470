// The PATHs of a run, for names that more than one of them leads to: a
// PATH named twice, or a folder and a file in it both named, reports the
// same file twice under the same name, and its fingerprints must still
// differ. A shown name's repeat is the count of the earlier PATHs that
// are that name or one of its folders: 0 for a name only one PATH leads
// to, as nearly always, so that its fingerprints stay as they are, and
// more for each later PATH that leads to it again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "osklet-files/threads.h"

namespace osklet_files {

class RepeatedNames {
 public:
  // PATH `id` is `name`; ids grow in the order of the PATHs, each added
  // once, before any name it leads to is asked for.
  void add_path(std::uint64_t id, std::string_view name);

  // The repeat of `name`, shown for a file of PATH `id` (the PATH's text
  // followed by the names below it). From any thread.
  std::uint64_t repeat(std::uint64_t id, std::string_view name) const;

 private:
  // A PATH that another one, before it, is or leads into: the earlier
  // PATHs that are it or one of its folders, and whether any is below it.
  struct Related {
    std::size_t length;
    std::uint64_t earlier;
    bool below;
  };

  mutable Mutex lock_;
  // The hashes of the PATHs, each with the ids of the PATHs of that text.
  std::unordered_multimap<std::uint64_t, std::uint64_t> paths_;
  // The hashes of the folders of every PATH, as a PATH would name them.
  std::unordered_set<std::uint64_t> folders_;
  std::unordered_map<std::uint64_t, Related> related_;
};

}  // namespace osklet_files
