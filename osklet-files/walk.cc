#include "osklet-files/walk.h"

#include <algorithm>
#include <utility>

#include "common/wtf8.h"
#include "osklet-files/wildcard.h"

namespace osklet_files {

namespace {

bool wanted(const Entry& entry) {
  if (entry.name.empty() || entry.name[0] == '.')
    return false;
  if (entry.kind == EntryKind::directory)
    return true;
  const std::size_t n = entry.name.size();
  return entry.kind == EntryKind::regular && n > 2 &&
         entry.name.compare(n - 2, 2, ".e") == 0;
}

Item failed(std::string name, int error) {
  Item item;
  item.kind = Item::Kind::failed;
  item.name = std::move(name);
  item.error = error;
  return item;
}

}  // namespace

std::string join(std::string_view directory, std::string_view name) {
  std::string path(directory);
  if (!path.empty() && !is_separator(path.back()) && !is_bare_drive(path))
    path += kSeparator;
  path += name;
  return path;
}

Walk::Walk(std::span<const std::string_view> paths)
    : paths_(paths), current_directory_(paths.empty()) {}

Walk::Walk(NameList& list, std::string_view list_name,
           bool list_is_standard_input)
    : list_(&list),
      list_name_(list_name),
      list_is_standard_input_(list_is_standard_input) {}

bool Walk::next(Item& item) {
  for (;;) {
    while (!levels_.empty()) {
      Level& top = levels_.back();
      if (top.next == top.entries.size()) {
        levels_.pop_back();
        continue;
      }
      const Entry& entry = top.entries[top.next++];
      std::string path = join(top.path, entry.name);
      if (entry.kind == EntryKind::directory) {
        if (enter(std::move(path), item))
          return true;
        continue;
      }
      item = Item();
      item.name = std::move(path);
      item.walked = true;
      return true;
    }
    if (current_directory_) {
      current_directory_ = false;
      if (enter("", item))
        return true;
      continue;
    }
    std::string path;
    switch (next_path(path, item)) {
      case Path::end:
        return false;
      case Path::failed:
        return true;
      case Path::pattern:
        if (expand(path, item))
          return true;
        break;
      case Path::path:
      case Path::match:
        if (start_path(std::move(path), item))
          return true;
        break;
    }
  }
}

Walk::Path Walk::next_path(std::string& path, Item& item) {
  if (next_match_ < matches_.size()) {
    path = std::move(matches_[next_match_++]);
    return Path::match;
  }
  if (list_ == nullptr) {
    if (next_argument_ == paths_.size())
      return Path::end;
    path = paths_[next_argument_++];
    return kExpandsWildcards && has_wildcard(path) ? Path::pattern
                                                   : Path::path;
  }
  switch (list_->next(path)) {
    case NameList::Next::name:
      return Path::path;
    case NameList::Next::not_utf8:
      item = Item();
      item.kind = Item::Kind::failed;
      item.name = unicode::escape_non_utf8(path);
      item.reason = kNotUtf8;
      return Path::failed;
    case NameList::Next::end:
      return Path::end;
    case NameList::Next::error:
      break;
  }
  item = failed(std::string(list_name_), list_->error());
  return Path::failed;
}

// True when `item` holds something to do; false for a directory whose
// entries are now on the stack.
bool Walk::start_path(std::string path, Item& item) {
  if (path == "-") {
    item = Item();
    item.name = std::move(path);
    if (list_is_standard_input_) {
      item.kind = Item::Kind::failed;
      item.reason = kListOnStandardInput;
    } else {
      item.kind = Item::Kind::standard_input;
    }
    return true;
  }
  EntryKind kind = EntryKind::other;
  if (const int error = kind_of(path, kind); error != 0) {
    item = failed(std::move(path), error);
    return true;
  }
  if (kind == EntryKind::directory)
    return enter(std::move(path), item);
  item = Item();
  item.name = std::move(path);
  return true;
}

// A PATH with a wildcard in its last name that names no file: its matches
// become the next PATHs. True when there is none, or they cannot be had:
// then `item` tells.
bool Walk::expand(const std::string& pattern, Item& item) {
#if defined(_WIN32)
  if (names_a_file(pattern))
    return start_path(pattern, item);
  std::vector<std::string> names;
  const int error = matching_names(pattern, names);
  matches_ = expansion(pattern, std::move(names));
  next_match_ = 0;
  if (!matches_.empty())
    return false;
  item = Item();
  item.kind = Item::Kind::failed;
  item.name = pattern;
  item.error = error;
  if (error == 0)
    item.reason = kNoMatch;
  return true;
#else
  return start_path(pattern, item);
#endif
}

// Puts the wanted entries of a directory on the stack, sorted. True when
// it could not be read in full: then `item` tells, and comes before the
// entries that were read.
bool Walk::enter(std::string path, Item& item) {
  std::vector<Entry> entries;
  const int error = list_directory(path, entries);
  std::erase_if(entries, [](const Entry& e) { return !wanted(e); });
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return a.name < b.name; });
  if (error != 0)
    item = failed(path.empty() ? "." : path, error);
  levels_.push_back({std::move(path), std::move(entries), 0});
  return error != 0;
}

}  // namespace osklet_files
