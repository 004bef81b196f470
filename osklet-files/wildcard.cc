#include "osklet-files/wildcard.h"

#include <algorithm>

#include "common/long_path.h"

namespace osklet_files {

namespace {

// Where the last name begins: after the last separator, or after "D:".
// Both separators count on every system: the names are Windows ones.
std::size_t last_name_at(std::string_view path) {
  const std::size_t separator = path.find_last_of("\\/");
  if (separator != std::string_view::npos)
    return separator + 1;
  return path.size() >= 2 && paths::is_bare_drive(path.substr(0, 2)) ? 2 : 0;
}

}  // namespace

bool has_wildcard(std::string_view path) {
  return path.find_first_of("*?", last_name_at(path)) != std::string_view::npos;
}

std::vector<std::string> expansion(std::string_view path,
                                   std::vector<std::string> names) {
  const std::size_t at = last_name_at(path);
  const bool dots = at < path.size() && path[at] == '.';
  std::erase_if(names, [dots](const std::string& name) {
    return name == "." || name == ".." || (!dots && name.starts_with('.'));
  });
  std::sort(names.begin(), names.end());
  for (std::string& name : names)
    name.insert(0, path.substr(0, at));
  return names;
}

}  // namespace osklet_files
