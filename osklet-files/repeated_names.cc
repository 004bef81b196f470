#include "osklet-files/repeated_names.h"

#include "osklet-files/directory.h"
#include "osklet-files/fingerprint.h"

namespace osklet_files {

namespace {

// Calls `take(length, hash)` for each leading part of `name` that a PATH
// could be and lead to `name`: before or after a separator, a bare drive,
// and the whole; the hashes those of the parts. From `from` on, the hash
// of name[0, from) given.
template <class Take>
void for_each_lead(std::string_view name, std::size_t from,
                   std::uint64_t hash, Take take) {
  for (std::size_t at = from; at <= name.size(); ++at) {
    const bool lead = at == name.size() ||
                      (at > 0 && is_separator(name[at - 1])) ||
                      (at > 0 && is_separator(name[at])) ||
                      (at == 2 && is_bare_drive(name.substr(0, 2)));
    if (lead && at > 0)
      take(at, hash);
    if (at < name.size())
      hash = fnv1a(hash, name.substr(at, 1));
  }
}

}  // namespace

void RepeatedNames::add_path(std::uint64_t id, std::string_view name) {
  const std::uint64_t whole = fnv1a(kFnvBasis, name);
  Locked held(lock_);
  Related related{name.size(), 0, folders_.contains(whole)};
  for_each_lead(name, 0, kFnvBasis, [&](std::size_t, std::uint64_t hash) {
    related.earlier += paths_.count(hash);
  });
  if (related.earlier > 0 || related.below)
    related_.emplace(id, related);
  paths_.emplace(whole, id);
  for_each_lead(name, 0, kFnvBasis,
                [&](std::size_t length, std::uint64_t hash) {
                  if (length < name.size())
                    folders_.insert(hash);
                });
}

std::uint64_t RepeatedNames::repeat(std::uint64_t id,
                                    std::string_view name) const {
  Locked held(lock_);
  const auto found = related_.find(id);
  if (found == related_.end())
    return 0;
  const Related& r = found->second;
  std::uint64_t repeat = r.earlier;
  if (!r.below || name.size() <= r.length)
    return repeat;
  // The earlier PATHs below this one that lead to `name`: those of its
  // leading parts past the PATH.
  for_each_lead(name, r.length + 1,
                fnv1a(kFnvBasis, name.substr(0, r.length + 1)),
                [&](std::size_t, std::uint64_t hash) {
                  const auto [first, last] = paths_.equal_range(hash);
                  for (auto p = first; p != last; ++p)
                    repeat += p->second < id;
                });
  return repeat;
}

}  // namespace osklet_files
