// What the walk asks of the file system: what a path is, and the entries
// of a directory. One header; the platform half is directory-posix.cc or
// directory-win32.cc.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/long_path.h"

namespace osklet_files {

// The separator the walk puts between the names of a path; Windows also
// takes '/' as one.
#if defined(_WIN32)
inline constexpr char kSeparator = '\\';
inline bool is_separator(char c) { return c == '\\' || c == '/'; }
// "D:" is that drive's current folder, whose names are "D:name".
inline bool is_bare_drive(std::string_view path) {
  return paths::is_bare_drive(path);
}
#else
inline constexpr char kSeparator = '/';
inline bool is_separator(char c) { return c == '/'; }
inline bool is_bare_drive(std::string_view) { return false; }
#endif

enum class EntryKind { directory, regular, other };

// What `path` is, a link followed: 0, or the platform's error code.
int kind_of(const std::string& path, EntryKind& kind);

struct Entry {
  std::string name;
  EntryKind kind;  // a link, whatever it points at, is `other`
};

// The entries of the directory `path` ("" for the current one), in no
// particular order, without "." and "..": 0, or the platform's error code
// with the entries read before the failure.
int list_directory(const std::string& path, std::vector<Entry>& entries);

}  // namespace osklet_files
