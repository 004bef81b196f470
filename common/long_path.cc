#include "common/long_path.h"

#include <vector>

#include "common/wtf8.h"

namespace paths {

namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

bool is_letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool has_drive(std::string_view path) {
  return path.size() >= 2 && is_letter(path[0]) && path[1] == ':';
}

// An absolute path taken apart: its root in the long form, without a
// separator after it, and its names.
struct Parts {
  std::string root;
  std::vector<std::string_view> names;

  // Adds the names of `rest`, resolving "." and "..".
  void add(std::string_view rest) {
    while (!rest.empty()) {
      std::size_t end = 0;
      while (end < rest.size() && !is_separator(rest[end]))
        ++end;
      const std::string_view name = rest.substr(0, end);
      rest.remove_prefix(end < rest.size() ? end + 1 : end);
      if (name.empty() || name == ".")
        continue;
      if (name == "..") {
        if (!names.empty())
          names.pop_back();
        continue;
      }
      names.push_back(name);
    }
  }
};

bool is_long_or_device(std::string_view path) {
  return path.size() >= 4 && path[0] == '\\' && path[1] == '\\' &&
         (path[2] == '?' || path[2] == '.') && path[3] == '\\';
}

// The server and the share, the first two names of `path`, as the root
// of a share, which ".." never climbs above.
void take_server_and_share(std::string_view& path, Parts& parts) {
  parts.root = "\\\\?\\UNC";
  for (int i = 0; i < 2; ++i) {
    std::size_t end = 0;
    while (end < path.size() && !is_separator(path[end]))
      ++end;
    parts.root += '\\';
    parts.root.append(path.substr(0, end));
    path.remove_prefix(end < path.size() ? end + 1 : end);
  }
}

// An absolute path: a drive and a separator, a share, or the long form.
// False for anything else.
bool take_absolute(std::string_view path, Parts& parts) {
  if (path.substr(0, 4) == "\\\\?\\") {
    // Already long: its root as it is, the rest resolved as ours.
    path.remove_prefix(4);
    if (path.substr(0, 4) == "UNC\\") {
      path.remove_prefix(4);
      take_server_and_share(path, parts);
      parts.add(path);
      return true;
    }
    std::size_t end = 0;
    while (end < path.size() && path[end] != '\\')
      ++end;
    parts.root = "\\\\?\\";
    parts.root.append(path.substr(0, end));
    parts.add(path.substr(end));
    return true;
  }
  if (path.size() >= 2 && is_separator(path[0]) && is_separator(path[1])) {
    path.remove_prefix(2);
    take_server_and_share(path, parts);
    parts.add(path);
    return true;
  }
  if (has_drive(path) && path.size() >= 3 && is_separator(path[2])) {
    parts.root = "\\\\?\\";
    parts.root += upper(path[0]);
    parts.root += ':';
    parts.add(path.substr(3));
    return true;
  }
  return false;
}

}  // namespace

bool is_bare_drive(std::string_view path) {
  return path.size() == 2 && has_drive(path);
}

bool long_form(std::string_view path, const CurrentFolders& folders,
               std::string& form) {
  const std::string_view as_given = path;
  form.clear();
  if (is_long_or_device(path)) {
    form.assign(path);
    return unicode::utf16_length(form) <= kMostUnits;
  }
  Parts parts;
  // The drive's own current folder is kept alive here while its names are
  // views into it.
  std::string drive_folder;
  if (!take_absolute(path, parts)) {
    std::string_view base = folders.current;
    if (has_drive(path)) {
      const char letter = upper(path[0]);
      path.remove_prefix(2);
      if (!has_drive(base) || upper(base[0]) != letter) {
        drive_folder = folders.of_drive(letter);
        base = drive_folder;
      }
    }
    if (!take_absolute(base, parts)) {
      // No current folder to start from (the system always has one): the
      // system may make of the path what it can.
      form.assign(as_given);
      return unicode::utf16_length(form) <= kMostUnits;
    }
    if (!path.empty() && is_separator(path[0])) {
      // Rooted: the root of the current drive or share.
      parts.names.clear();
    }
    parts.add(path);
  }
  form = parts.root;
  if (parts.names.empty())
    form += '\\';
  for (std::string_view name : parts.names) {
    form += '\\';
    form.append(name);
  }
  return unicode::utf16_length(form) <= kMostUnits;
}

}  // namespace paths
